/*
 * Lends logged-in connections to a local FTP server to the listing and directory code. TakeFtp
 * hands one out and PutFtp puts it on an idle list for the next caller, with a Taken or a listing
 * stream holding it in between. Connections are given up with Unlock, not deleted.
 */
#include "tests/ftpfs/dirservers/RealFtpHost.h"

#include "ftpfs/directory/FtpDirectoryConnection.h"

using namespace skiffd;

namespace {

// A taken connection: the adapter and the connection it speaks for.
class Taken : public FtpDirectoryConnection {
public:
    explicit Taken(FtpConnection* connection) : FtpDirectoryConnection(*connection), ftp(connection) {}
    FtpConnection* ftp;
};

}  // namespace

RealFtpHost::RealFtpHost(int port, std::string user, std::string password, bool passive)
    : port_(port), user_(std::move(user)), password_(std::move(password)) {
    HostOptions options;
    options.passive = passive;
    options.timeoutSec = 30;
    // The raw pointer keeps the reference that the destructor later gives back with Unlock.
    hostCon_ = MakeItem<ConnectionHost>(kHostFtpServer, "127.0.0.1", port, options).release();
}

RealFtpHost::~RealFtpHost() {
    // Comes before the idle list is emptied, because a listing stream that ends now still puts its
    // connection there.
    caches.Shutdown();
    for (FtpConnection* c : idle_) c->Unlock();
    hostCon_->Unlock();
}

FtpConnection* RealFtpHost::TakeFtp() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            FtpConnection* c = idle_.back();
            idle_.pop_back();
            // The server may have dropped an idle connection, so its login is checked again. If
            // that fails, it is released and a new connection is tried once.
            if (c->ConnectAndLogin()) return c;
            c->Unlock();
        }
    }
    auto* c = MakeItem<FtpConnection>(hostCon_, "127.0.0.1", port_, user_, password_, true).release();
    if (!c->ConnectAndLogin()) {
        c->Unlock();
        return nullptr;
    }
    return c;
}

void RealFtpHost::PutFtp(FtpConnection* connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(connection);
}

DirectoryConnection* RealFtpHost::TakeConnection() {
    FtpConnection* c = TakeFtp();
    return c ? new Taken(c) : nullptr;
}

void RealFtpHost::PutConnection(DirectoryConnection* connection) {
    // Only valid for connections that came from TakeConnection. The wrapper is deleted, while the
    // FTP connection inside it lives on in the idle list.
    auto* taken = static_cast<Taken*>(connection);
    PutFtp(taken->ftp);
    delete taken;
}

std::unique_ptr<ListingStream> RealFtpHost::OpenListing(const std::string& path) {
    FtpConnection* c = TakeFtp();
    if (!c) return nullptr;
    auto stream = std::make_unique<FtpListingStream>(*c, [this, c] { PutFtp(c); });
    if (!stream->Open(path)) return nullptr;
    return stream;
}

int RealFtpHost::CheckCwd(const std::string& directory) {
    FtpConnection* c = TakeFtp();
    // Without a connection the caller sees 500, the same as a refusal by the server.
    if (!c) return 500;
    // The connection goes back to the idle list in another directory, so it is marked as moved.
    c->SetChangedDirectory(1);
    int code = c->SendCommand(("CWD " + (directory.empty() ? std::string("/") : directory)).c_str(), true, true);
    PutFtp(c);
    return code;
}
