/*
 * Passes directory, file and listing requests on to one HostCon, held by reference. File requests
 * get the pool's bare connection, directory requests get it inside a heap wrapper, and a listing
 * stream carries a callback that gives it back. A connection taken through one route must return
 * through the matching one.
 */
#include "ftpfs/host/HostConServices.h"

#include "ftpfs/directory/FtpDirectoryConnection.h"
#include "ftpfs/host/HostCon.h"

namespace skiffd {

namespace {

// A taken connection as the directory requests use it.
class PooledDirectoryConnection : public FtpDirectoryConnection {
public:
    explicit PooledDirectoryConnection(FtpConnection* connection)
        : FtpDirectoryConnection(*connection), ftp(connection) {}
    FtpConnection* ftp;
};

}  // namespace

FtpConnection* HostConServices::TakeFileConnection() { return host_.TakeConnection(); }

void HostConServices::PutFileConnection(FtpConnection* connection) { host_.PutConnection(connection); }

DirectoryConnection* HostConServices::TakeConnection() {
    FtpConnection* connection = host_.TakeConnection();
    // On null, HostCon::TakeConnection has already noted the reason for the caller.
    return connection ? new PooledDirectoryConnection(connection) : nullptr;
}

// Needs a non-null wrapper made by TakeConnection above: the cast is unchecked, and ftp must be
// read before the delete.
void HostConServices::PutConnection(DirectoryConnection* connection) {
    auto* pooled = static_cast<PooledDirectoryConnection*>(connection);
    host_.PutConnection(pooled->ftp);
    delete pooled;
}

void HostConServices::InvalidateDirCache(const std::string& directory) { host_.InvalidateDirCache(directory); }

void HostConServices::ForgetDirectory(const std::string& directory) { host_.ForgetDirectory(directory); }

std::shared_ptr<DirCache> HostConServices::GetDirCache(const std::string& path) { return host_.GetDirCache(path); }

int HostConServices::CheckCwd(const std::string& directory) { return host_.CheckCwd(directory); }

ListingKind HostConServices::GetListingKind() const {
    // The host type outranks the option: a proxy host gives Html even when listingKind is 3.
    if (host_.Type() == kHostHttpProxy) return ListingKind::Html;
    return host_.Options().listingKind == 3 ? ListingKind::SimpleList : ListingKind::Lines;
}

uint32_t HostConServices::HostId() const { return host_.Id(); }

Item* HostConServices::HostItem() { return &host_; }

bool HostConServices::EveryNameIsADirectory(const std::string& directory) {
    return host_.Type() == kHostMeta && directory == "/";
}

std::unique_ptr<ListingStream> HostConServices::OpenListing(const std::string& path) {
    FtpConnection* connection = host_.TakeConnection();
    if (!connection) return nullptr;
    HostCon* host = &host_;
    // The callback captures plain pointers, so the host must outlive the stream.
    auto stream = std::make_unique<FtpListingStream>(*connection, [host, connection] { host->PutConnection(connection); });
    if (!stream->Open(path)) return nullptr;  // the stream's end returns the connection
    return stream;
}

}  // namespace skiffd
