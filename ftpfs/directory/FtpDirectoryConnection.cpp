/*
 * Adapts an FtpConnection to what the directory requests and the listing cache expect, and notes
 * failed logins and listings as connection failures for the request to answer. A listing stream is
 * opened once, read until Read returns 0 or -1, and closed by its destructor.
 */
#include "ftpfs/directory/FtpDirectoryConnection.h"

#include "ftpfs/requests/ConnectionFailure.h"
#include "ftpfs/directory/RemotePaths.h"

namespace skiffd {

int FtpDirectoryConnection::SendCommand(const std::string& command) {
    return connection_.SendCommand(command.c_str(), true, true);
}

int FtpDirectoryConnection::ControlCommand(const std::string& command) {
    FtpControlConnection* control = connection_.Control();
    if (!control) return -1;
    return control->Command(command.empty() ? nullptr : command.c_str(), true);
}

int FtpDirectoryConnection::SendOnly(const std::string& command) {
    FtpControlConnection* control = connection_.Control();
    if (!control) return -1;
    // Folds every result that is not negative into 0, so the caller learns whether sending failed
    // and gets no reply code.
    return control->Command(command.c_str(), false) < 0 ? -1 : 0;
}

std::string FtpDirectoryConnection::Reply() const {
    FtpControlConnection* control = connection_.Control();
    return control ? std::string(control->Reply()) : std::string();
}

bool FtpDirectoryConnection::EnsureLoggedIn() {
    if (connection_.ConnectAndLogin()) return true;
    NoteConnectionError(connection_.Error());
    return false;
}

void FtpDirectoryConnection::SetChangedDirectory() { connection_.SetChangedDirectory(1); }

FtpListingStream::FtpListingStream(FtpConnection& connection, std::function<void()> release)
    : connection_(connection), release_(std::move(release)) {}

FtpListingStream::~FtpListingStream() {
    // The transfer has to be closed before release_ runs, since from then on the connection may
    // serve someone else.
    if (open_) connection_.CloseTransfer();
    if (release_) release_();
}

bool FtpListingStream::Open(const std::string& directory) {
    constexpr uint16_t kPathNotFound = 3;
    const uint32_t rc = connection_.OpenListing(directory);
    open_ = rc == 0;
    // A refused CWD or LIST is the server's "no such directory".
    if (!open_) rc == kFtpCommandRefused ? NoteConnectionFailure(kPathNotFound) : NoteConnectionError(rc);
    return open_;
}

int FtpListingStream::Read(uint8_t* buffer, int size) {
    // After the end every further read returns 0, even when the transfer broke off. The -1 is
    // reported once, and ReachedEnd keeps telling the two cases apart.
    if (!open_ || ended_) return 0;
    const TransferResult r = connection_.Read(buffer, size);
    if (r.MovedBytes()) return r.bytes;
    // Only an end with a 2xx reply completes the listing.
    ended_ = true;
    complete_ = r.Completed();
    if (!complete_) NoteConnectionFailure(kAnswerNotReady);
    return complete_ ? 0 : -1;
}

}  // namespace skiffd
