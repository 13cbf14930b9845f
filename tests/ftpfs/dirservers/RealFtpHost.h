// A host over real FTP connections for the directory tests: a small pool of
// logged-in FtpConnections, listings loaded through them into a listing
// cache, and CWD checks.
#pragma once
#include "ftpfs/listing/DirCacheList.h"
#include "ftpfs/directory/DirectoryHost.h"
#include "ftpfs/ftp/FtpConnection.h"
#include "ftpfs/ftp/ConnectionHost.h"

#include <mutex>
#include <string>
#include <vector>

class RealFtpHost : public skiffd::DirectoryHost {
public:
    RealFtpHost(int port, std::string user, std::string password, bool passive);
    ~RealFtpHost() override;

    skiffd::DirectoryConnection* TakeConnection() override;
    void PutConnection(skiffd::DirectoryConnection* connection) override;
    void InvalidateDirCache(const std::string& directory) override { caches.Invalidate(directory); }
    std::unique_ptr<skiffd::ListingStream> OpenListing(const std::string& path) override;
    std::shared_ptr<skiffd::DirCache> GetDirCache(const std::string& path) override { return caches.Get(path); }
    int CheckCwd(const std::string& directory) override;
    skiffd::ListingKind GetListingKind() const override { return skiffd::ListingKind::Lines; }

    skiffd::DirCacheList caches{this, 0x5151};

    // A logged-in FtpConnection locked for the caller, or nullptr; and back.
    skiffd::FtpConnection* TakeFtp();
    void PutFtp(skiffd::FtpConnection* connection);

private:

    skiffd::ConnectionHost* hostCon_;
    int port_;
    std::string user_, password_;
    std::mutex mutex_;
    std::vector<skiffd::FtpConnection*> idle_;  // each locked once by the pool
};
