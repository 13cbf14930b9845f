// The daemon's FTP connection as the directory requests and the listing
// cache use it: commands with replies, and a listing transfer read to its end.
#pragma once
#include "ftpfs/listing/DirCache.h"
#include "ftpfs/directory/DirectoryHost.h"
#include "ftpfs/ftp/FtpConnection.h"

#include <functional>
#include <memory>
#include <string>

namespace skiffd {

// Commands on one FtpConnection, which the caller keeps locked meanwhile.
class FtpDirectoryConnection : public DirectoryConnection {
public:
    explicit FtpDirectoryConnection(FtpConnection& connection) : connection_(connection) {}
    int SendCommand(const std::string& command) override;
    int ControlCommand(const std::string& command) override;
    int SendOnly(const std::string& command) override;
    std::string Reply() const override;
    bool EnsureLoggedIn() override;
    void SetChangedDirectory() override;
    FtpConnection& connection() const { return connection_; }

private:
    FtpConnection& connection_;
};

// A listing transfer on a connection; `release` gives the connection back
// once the transfer is closed (the stream's destructor).
class FtpListingStream : public ListingStream {
public:
    FtpListingStream(FtpConnection& connection, std::function<void()> release);
    ~FtpListingStream() override;
    // Opens the listing of a directory; false when the server refused it.
    bool Open(const std::string& directory);
    int Read(uint8_t* buffer, int size) override;
    bool ReachedEnd() const override { return complete_; }

private:
    FtpConnection& connection_;
    std::function<void()> release_;
    bool open_ = false;
    bool ended_ = false;
    bool complete_ = false;
};

}  // namespace skiffd
