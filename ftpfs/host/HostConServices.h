// A host connection as the directory and file requests (and the listing
// cache) see it: pooled connections, wrapped as DirectoryConnections for the
// directory requests and as they are for open files, the host's listings
// and its known directories. Every HostCon owns one; resolving a path hands
// it out as ResolvedPath::host (a FileHost, so the file requests' cast works).
#pragma once
#include "ftpfs/file/FileHost.h"

#include <memory>
#include <string>

namespace skiffd {

class HostCon;
class FtpConnection;

class HostConServices : public FileHost {
public:
    explicit HostConServices(HostCon& host) : host_(host) {}

    HostCon& Host() const { return host_; }

    // FileHost: the pool's own connections (HostCon::TakeConnection).
    FtpConnection* TakeFileConnection() override;
    void PutFileConnection(FtpConnection* connection) override;
    // DirectoryHost.
    DirectoryConnection* TakeConnection() override;
    void PutConnection(DirectoryConnection* connection) override;
    void InvalidateDirCache(const std::string& directory) override;
    void ForgetDirectory(const std::string& directory) override;
    // ListingHost.
    std::shared_ptr<DirCache> GetDirCache(const std::string& path) override;
    int CheckCwd(const std::string& directory) override;
    ListingKind GetListingKind() const override;
    uint32_t HostId() const override;
    Item* HostItem() override;
    // A META drive's root: any name there is a sub-host's directory.
    bool EveryNameIsADirectory(const std::string& directory) override;
    // ListingSource: a listing transfer on a pooled connection, which goes
    // back to the pool when the stream ends.
    std::unique_ptr<ListingStream> OpenListing(const std::string& path) override;

private:
    HostCon& host_;
};

}  // namespace skiffd
