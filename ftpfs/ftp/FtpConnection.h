// One logged-in connection to an FTP server: it owns the control
// connection, opens one transfer at a time (file read, write or append, or a
// listing) over a data connection, moves the bytes and closes the transfer.
// Hosts keep these in a pool and hand each to one thread at a time; every
// change of state, error, path and statistics is announced to the monitors.
//
// For a host reached through an HTTP proxy the same object carries the
// proxy requests (FtpConnectionProxy.cpp) instead of an FTP login.
#pragma once
#include "ftpfs/ftp/FtpControlConnection.h"
#include "ftpfs/ftp/FtpDataConnection.h"
#include "ftpfs/ftp/FtpReplyCodes.h"
#include "ftpfs/ftp/ConnectionHost.h"
#include "ftpfs/http/HttpBodyReader.h"
#include "ftpfs/items/Item.h"
#include "ftpfs/ftp/TransferResult.h"

#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <string>

namespace skiffd {

// States (property 7).
enum FtpConnState : int32_t {
    kConnIdle = 0,        // in the host's pool
    kConnInUse = 1,       // taken, no transfer open
    kConnTransfer = 2,    // a transfer is open
    kConnOpening = 3,     // opening a transfer
    kConnConnecting = 4,  // connecting
    kConnLoggingIn = 5,   // logging in
};

// Property numbers of an FTP connection on the pipe.
enum FtpConnProperty : int {
    kPropState = 7, kPropError = 8, kPropErrorText = 9, kPropPath = 10, kPropPosition = 11,
    kPropListingKind = 12, kPropBytes = 13, kPropMillis = 14,
};

enum OpenMode : int32_t { kOpenRead = 0, kOpenWrite = 1, kOpenAppend = 2 };

class FtpConnection : public Item {
public:
    static constexpr size_t kHostNameSize = 100, kCommandSize = 100, kPathSize = 300, kErrorTextSize = 256;
    static constexpr int kTypeRetries = 2;  // logins again after a refused TYPE

    // host must outlive the connection (its pool owns the connection). The
    // object enters registry 5 as the last step; with connectNow it logs in
    // (lookups leave it alone until its creator has taken its reference;
    // the pool logs its connections in after that).
    FtpConnection(ConnectionHost* host, const std::string& hostName, int port, const std::string& user,
                  const std::string& password, bool connectNow);
    ~FtpConnection() override;

    // The logged-in control connection, or nullptr with the error set.
    FtpControlConnection* ConnectAndLogin();
    // True while a logged-in control connection stands (nothing is tried).
    bool LoggedIn() { return control_ && control_->GetState() == kTcpConnected; }
    // Opens a file transfer at position with mode 0 read, 1 write, 2 append.
    // uploadLength: the bytes a write will send, -1 when not known; an HTTP
    // proxy upload declares it, so the proxy knows where the body ends (one
    // of unknown length ends by shutting down the sending side). Answers 0
    // or the error code.
    uint32_t OpenFile(const std::string& path, int64_t position, int32_t mode, int64_t uploadLength = -1);
    // Opens a listing of the directory (empty: "/"; a trailing '/' is cut).
    uint32_t OpenListing(std::string directory);
    // Opens (or reopens) the transfer described by path, position and mode.
    // 0, the error code, or -1 when the login failed on an FTP server host.
    int64_t OpenTransfer();
    // The bytes read (moved, > 0); at the end of the data complete with
    // the final 2xx reply (226 for a whole file). A transfer that breaks
    // off fails (with the server's reply code when it sent one), never
    // answers a count or a completion.
    TransferResult Read(void* buffer, int size);
    // The same into several buffers, filled in order with one receive.
    TransferResult ReadV(const iovec* buffers, int count);
    // The bytes sent (moved, > 0, maybe fewer than length: loop on the
    // count); a failure (with the server's reply code when it sent one)
    // when the upload broke off.
    TransferResult Write(const void* bytes, int length);
    // The same for all `length` bytes at once (a file's upload): the checks
    // once, then as few sends as the socket takes. Moved `length`, or a
    // failure as Write's (the bytes may have gone in part).
    TransferResult WriteAll(const void* bytes, int length);
    // Closes the transfer: the final reply code, 0 when none was open.
    int CloseTransfer();
    // Sends a command on the control connection; with reconnect, a failed
    // channel is logged in again and the command repeated once. The reply
    // code, 0 without a wanted reply, -1 on failure.
    int SendCommand(const char* command, bool wantReply, bool reconnect);

    std::string GetErrorText() const;
    // The text kept with the error when it was set (the server's reply).
    const std::string& ErrorText() const { return errorText_; }
    void SetError(uint32_t code);
    uint32_t Error() const { return error_; }
    int32_t State() const { return state_; }
    void SetState(int32_t state);  // announces it
    const std::string& Path() const { return path_; }
    int64_t Position() const { return position_; }
    int64_t Bytes() const { return bytes_; }
    int ChangedDirectory() const { return changedDirectory_; }
    void SetChangedDirectory(int flag) { changedDirectory_ = flag; }
    int RestState() const { return restState_; }
    // Whether the server renames files (-1 not known yet, 0 no, 1 yes).
    int RenameSupport() const { return renameSupport_; }
    void SetRenameSupport(int support) { renameSupport_ = support; }
    int32_t Mode() const { return openMode_; }
    ConnectionHost* Host() const { return host_; }
    FtpControlConnection* Control() const { return control_; }
    const std::string& HostName() const { return hostName_; }
    int Port() const { return port_; }
    const std::string& UserCommand() const { return userCommand_; }

private:
    friend class ConnStateGuard;
    void ClearError();
    void DropData();
    void DropControl();
    void StartStatistics();
    // Counts n bytes moved and announces bytes, time and position to the
    // monitors at most every 100 ms.
    void NoteMoved(int n);
    // Write and WriteAll: `send` sends on the open data connection.
    template <typename SendFn> TransferResult Upload(SendFn send);
    // The transfer after the common checks of OpenTransfer; remembered is
    // 0, or 0xEE04 when a broken data connection was replaced.
    int64_t OpenFtpTransfer(uint32_t remembered);
    uint32_t OpenDataChannel();
    // Resolves a server or proxy name (a dotted address as it stands); false
    // with the error set (0xEE00, 0xEE01) and traced.
    bool ResolveName(const std::string& name, in_addr& address);
    // One receive of the open transfer's data: the decoded body of a proxy
    // download, else the data connection's bytes.
    int ReceiveData(void* buffer, int size);
    // Reads and discards the data from dataOffset (where the peer began) up
    // to the position; 0, or 0xEE08 with the data connection dropped when
    // the data ends first or began past the position.
    uint32_t SkipForward(int64_t dataOffset);
    // HTTP proxy hosts (FtpConnectionProxy.cpp).
    int64_t OpenProxyTransfer(uint32_t remembered);
    uint32_t SendProxyRequest();
    uint32_t ReadProxyResponse();
    int CloseProxyUpload();
    // The reply that ends a transfer after a second 1xx line (`mark`), or -1.
    int ReplyAfterLateMark(int mark);
    static constexpr int kMaxLateReplies = 8;

    FtpControlConnection* control_ = nullptr;  // locked by this object
    uint32_t error_ = 0;
    uint32_t startTime_ = 0;
    FtpDataConnection* data_ = nullptr;        // locked by this object
    std::string hostName_;
    int port_;
    int changedDirectory_ = 0;
    int32_t state_ = kConnInUse;
    std::string userCommand_;
    std::string passwordCommand_;  // never traced or announced
    std::string path_;
    int64_t position_ = 0;
    int32_t openMode_ = kOpenRead;
    int32_t listingKind_ = 0;
    int32_t restState_ = 0;
    int renameSupport_ = -1;
    ConnectionHost* host_;  // not locked: the host's pool outlives us
    std::string errorText_;
    int64_t bytes_ = 0;
    int64_t lastReport_ = 0;
    int64_t uploadLength_ = -1;                // declared length of a proxy upload, -1 none
    int brokenUploadReply_ = 0;                // the final reply to an upload found broken
    std::unique_ptr<HttpBodyReader> proxyBody_; // body of a proxy download; reads data_
};

// Milliseconds of a monotonic clock (statistics are differences of it).
uint32_t MillisecondsNow();

}  // namespace skiffd
