// What the directory requests need from a host and its FTP connections:
// commands on a pooled, logged-in connection, and the host's listing cache.
#pragma once
#include "ftpfs/listing/ListingHost.h"

#include <string>

namespace skiffd {

// One FTP connection taken from a host's pool for the length of a request.
class DirectoryConnection {
public:
    virtual ~DirectoryConnection() = default;
    // Sends a command and reads its reply; a dropped channel is logged in
    // again and the command repeated once. The reply code, -1 on failure.
    virtual int SendCommand(const std::string& command) = 0;
    // Sends a command on the control connection as it is (empty: only reads
    // the next reply). The reply code, -1 on failure.
    virtual int ControlCommand(const std::string& command) = 0;
    // Sends a command on the control connection without reading its reply
    // (read later with ControlCommand("")). 0, or -1 on failure.
    virtual int SendOnly(const std::string& command) = 0;
    // The last final reply line.
    virtual std::string Reply() const = 0;
    // Logs in when needed; false when that fails.
    virtual bool EnsureLoggedIn() = 0;
    // Marks that the connection left the start directory.
    virtual void SetChangedDirectory() = 0;
};

class DirectoryHost : public ListingHost {
public:
    // A logged-in connection for the caller alone, or none.
    virtual DirectoryConnection* TakeConnection() = 0;
    // Gives a taken connection back to the pool.
    virtual void PutConnection(DirectoryConnection* connection) = 0;
    // Drops the cached listing of a directory path (ending in '/').
    virtual void InvalidateDirCache(const std::string& directory) = 0;
    // Forgets that a directory (and everything below it) exists, after it
    // was removed or renamed; hosts without a known-directory cache ignore it.
    virtual void ForgetDirectory(const std::string& directory) { (void)directory; }
};

// Takes a connection for one scope and gives it back.
class PooledConnection {
public:
    explicit PooledConnection(DirectoryHost& host) : host_(host), connection_(host.TakeConnection()) {}
    ~PooledConnection() {
        if (connection_) host_.PutConnection(connection_);
    }
    PooledConnection(const PooledConnection&) = delete;
    PooledConnection& operator=(const PooledConnection&) = delete;
    DirectoryConnection* operator->() const { return connection_; }
    explicit operator bool() const { return connection_ != nullptr; }

private:
    DirectoryHost& host_;
    DirectoryConnection* connection_;
};

}  // namespace skiffd
