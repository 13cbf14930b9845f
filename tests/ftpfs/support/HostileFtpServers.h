// Hostile FTP servers for the fault tests, on loopback with an ephemeral
// port, each on the ScriptedFtpServer:
//   SilentFtpServer  accepts every connection and never says a word.
//   DripFtpServer    greets with continuation lines ("220-...") one every
//                    `intervalMs`, and never ends the reply.
//   MemoryFtpServer  a small real server (flat root "/", passive mode only)
//                    over files held in memory, with switches for the
//                    faults the tests need: endless listings and files,
//                    listing lines of its own, a disk that runs full (with
//                    or without a reply), no rename over an existing name,
//                    no rename at all.
#pragma once
#include "tests/ftpfs/support/ScriptedFtpServer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ftptest {

class SilentFtpServer {
public:
    SilentFtpServer();
    uint16_t Port() const { return server_.Port(); }
    int Sessions() const { return server_.Sessions(); }

private:
    ScriptedFtpServer server_;
};

class DripFtpServer {
public:
    explicit DripFtpServer(int intervalMs = 500);
    uint16_t Port() const { return server_.Port(); }
    int Sessions() const { return server_.Sessions(); }
    // Lines sent so far, over every session.
    int Lines() const { return lines_.load(); }

private:
    std::atomic<int> lines_{0};
    int intervalMs_;
    ScriptedFtpServer server_;
};

class MemoryFtpServer {
public:
    MemoryFtpServer();
    uint16_t Port() const { return server_.Port(); }
    int Sessions() const { return server_.Sessions(); }
    // "127.0.0.1:PORT;user;secret" (any login is taken).
    std::string HostPart() const;

    void Put(const std::string& name, const std::string& content);
    std::string Get(const std::string& name) const;
    bool Has(const std::string& name) const;
    std::vector<std::string> Names() const;
    // The commands received, over every session.
    std::vector<std::string> Commands() const;

    // Faults.
    std::atomic<bool> endlessList{false};   // LIST sends lines without end
    std::atomic<bool> endlessRetr{false};   // RETR of any file sends bytes without end
    std::string rawListing;                 // when set: the listing's bytes as they stand (set before use)
    std::atomic<int> storeFailCode{0};      // STOR/APPE end with this code (452, 552) ...
    std::atomic<size_t> storeFailAfter{0};  // ... after keeping this many bytes of the upload
    // With storeFailCode: the data connection is closed once the kept bytes
    // are in, and the store is never answered (the session goes on), as a
    // server does whose file could not be closed on a full disk.
    std::atomic<bool> storeFailUnanswered{false};
    std::atomic<bool> renameOverRefused{false};  // RNTO onto an existing name: 553
    std::atomic<bool> noRename{false};      // RNFR: 502 not implemented

private:
    void Serve(ScriptedSession& s);
    void List(ScriptedSession& s);
    void Retrieve(ScriptedSession& s, const std::string& name, size_t from);
    void Store(ScriptedSession& s, const std::string& name, bool append);

    mutable std::mutex mutex_;  // guards files_ and commands_
    std::map<std::string, std::string> files_;
    std::vector<std::string> commands_;
    ScriptedFtpServer server_;  // last: its sessions use the fields above
};

}  // namespace ftptest
