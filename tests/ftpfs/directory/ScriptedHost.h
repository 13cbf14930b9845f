// A host whose FTP connections answer from a script: each command is logged
// with the connection's number, and the reply code comes from a function
// of the connection and the command.
#pragma once
#include "ftpfs/directory/DirectoryHost.h"
#include "tests/ftpfs/listing/FakeListingHost.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ScriptedHost : public skiffd::DirectoryHost {
public:
    // connection number (1, 2, ...), command ("" reads a reply) -> reply code
    using Script = std::function<int(int, const std::string&)>;
    explicit ScriptedHost(Script script);
    ~ScriptedHost() override;

    skiffd::DirectoryConnection* TakeConnection() override;
    void PutConnection(skiffd::DirectoryConnection* connection) override;
    void InvalidateDirCache(const std::string& directory) override;
    std::unique_ptr<skiffd::ListingStream> OpenListing(const std::string& path) override {
        return listings.OpenListing(path);
    }
    std::shared_ptr<skiffd::DirCache> GetDirCache(const std::string& path) override { return listings.GetDirCache(path); }
    int CheckCwd(const std::string& directory) override { return listings.CheckCwd(directory); }
    skiffd::ListingKind GetListingKind() const override { return skiffd::ListingKind::Lines; }

    // "1: CWD /a" lines in order.
    std::vector<std::string> Log();
    std::vector<std::string> invalidated;
    int maxConnections = 2;
    int taken = 0;
    int returned = 0;
    FakeListingHost listings;

private:
    friend class ScriptedConnection;
    void Record(int number, const std::string& command);
    Script script_;
    std::mutex mutex_;
    std::vector<std::string> log_;
    int next_ = 0;
};
