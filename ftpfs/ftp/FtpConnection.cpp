/*
 * Runs FTP transfers over two sockets: a control connection for commands and replies, and a data
 * connection that serves one transfer. Opening a file or listing records path, mode and position
 * and lets OpenTransfer set up the data side; reads and writes call OpenTransfer again, which
 * returns at once while the data socket is connected. A non-empty path_ marks a transfer as open,
 * and it must be cleared, normally by CloseTransfer, before another can begin. Replies come in
 * order on the control connection, so closing a transfer reads its final reply before the next
 * command is sent.
 */
#include "ftpfs/ftp/FtpConnection.h"

#include "ftpfs/ftp/ConnStateGuard.h"
#include "ftpfs/ftp/FtpReplyParser.h"
#include "ftpfs/items/IpcAnnouncer.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/net/Resolver.h"
#include "ftpfs/trace/Trace.h"

#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace skiffd {

// The clock never runs backwards, but 32 bits of milliseconds wrap after about 49.7 days. Unsigned
// subtraction of two values still gives the right span across one wrap.
uint32_t MillisecondsNow() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

// Keeps at most fieldSize - 1 characters, as a fixed field with a closing zero would: with a
// fieldSize of 8, ten characters become the first seven.
std::string Cut(std::string text, size_t fieldSize) {
    if (text.size() >= fieldSize) text.resize(fieldSize - 1);
    return text;
}

}  // namespace

FtpConnection::FtpConnection(ConnectionHost* host, const std::string& hostName, int port, const std::string& user,
                             const std::string& password, bool connectNow)
    : Item(kTypeFtpConnection, "FTP Connection", true, false),
      hostName_(Cut(hostName, kHostNameSize)),
      port_(port == 0 ? 21 : port),
      host_(host) {
    // For an FTP server the complete login lines are built here and sent unchanged at each login.
    // For other hosts the bare user and password are kept, without a command word.
    bool ftp = host_ && host_->Type() == kHostFtpServer;
    userCommand_ = Cut(ftp ? "USER " + user : user, kCommandSize);
    // Left empty when no password was given: ConnectAndLogin takes that as the sign to look in the
    // environment.
    if (!password.empty()) passwordCommand_ = Cut(ftp ? "PASS " + password : password, kCommandSize);
    Registry(kTypeFtpConnection).Add(this);
    if (Tracing())
        Trace("%08x: Ftp Connection created: %s:%d %s %s\n", Id(), hostName_.c_str(), port_, userCommand_.c_str(),
              passwordCommand_.empty() ? "" : "****");
    if (connectNow) ConnectAndLogin();
}

FtpConnection::~FtpConnection() {
    if (host_) host_->AddConnectionMade(-1);
    DropData();
    DropControl();
}

void FtpConnection::SetState(int32_t state) {
    state_ = state;
    AnnounceProperty(*this, kPropState, int64_t(state));
}

std::string FtpConnection::GetErrorText() const {
    if ((error_ == kFtpLoginFailed || error_ == kFtpActiveFailed || error_ == kFtpTypeRefused) && control_)
        return Cut(control_->Reply(), kErrorTextSize);
    return {};
}

void FtpConnection::SetError(uint32_t code) {
    // The code is stored first because GetErrorText decides by error_ whether there is a text at
    // all.
    error_ = code;
    errorText_ = GetErrorText();
    AnnounceProperty(*this, kPropError, int64_t(code));
    AnnounceProperty(*this, kPropErrorText, std::string_view(errorText_));
}

void FtpConnection::ClearError() {
    // NoteMoved calls this for each block moved, so nothing is announced unless an error was
    // standing.
    if (error_ != 0) SetError(0);
}

void FtpConnection::DropData() {
    proxyBody_.reset();  // it reads through data_
    if (data_) data_->Unlock();
    data_ = nullptr;
}

void FtpConnection::DropControl() {
    if (control_) control_->Unlock();
    control_ = nullptr;
}

// Returns the logged-in control connection and makes one only when none is usable, so callers can
// ask before each step at little cost. Null means failure, with the reason in error_.
FtpControlConnection* FtpConnection::ConnectAndLogin() {
    if (!host_ || host_->Type() != kHostFtpServer) {
        SetError(kFtpNotFtpHost);
        return nullptr;
    }
    // The data connection was set up through this control connection, so both are dropped together
    // before a new session is made.
    if (control_ && control_->GetState() != kTcpConnected) {
        if (Tracing()) Trace("%08x: conn requested. Previous connection is not OK\n", Id());
        DropData();
        DropControl();
    }
    if (control_) return control_;

    // The two guards of this method nest: loggingIn ends first and puts back the connecting state,
    // then this one puts back the state from before the call.
    ConnStateGuard connecting(this, kConnConnecting);
    if (Tracing()) Trace("%08x:   Creating new Connection\n", Id());
    in_addr address{};
    if (!ResolveName(hostName_, address)) return nullptr;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(uint16_t(port_));
    server.sin_addr = address;
    if (Tracing()) {
        Trace("%08x:     Resolved %08x\n", Id(), unsigned(address.s_addr));
        Trace("%08x:     New ccon...\n", Id());
    }
    // Stays with the local owner until it has proved connected, so control_ is never set to a
    // connection that failed to come up.
    auto control = MakeItem<FtpControlConnection>(server, host_->Options().timeoutSec, &host_->Stop());
    if (control->GetState() != kTcpConnected) {
        if (Tracing()) Trace("%08x:     New ccon...Problem\n", Id());
        SetError(kFtpConnectFailed);
        return nullptr;
    }
    control_ = control.release();
    if (Tracing()) {
        Trace("%08x:     New ccon...OK\n", Id());
        Trace("%08x:   Logging in..\n", Id());
    }
    ConnStateGuard loggingIn(this, kConnLoggingIn);
    // The server speaks first: a null command sends nothing and only reads the next reply, here
    // the greeting. Unless that is a 2xx, no user name is sent.
    const int greeting = control_->Command(nullptr, true);
    int reply = greeting;
    if (IsCompletion(reply)) {
        if (Tracing()) Trace("%08x:     Username..\n", Id());
        reply = control_->Command(userCommand_.c_str(), true);
        // A 3xx asks for a password. A 2xx to the user name means the server wants none, and that
        // same reply then passes the check for success below.
        if (IsIntermediate(reply)) {
            std::string pass = passwordCommand_;
            if (pass.empty()) {
                // A password given to the constructor wins. The variable is read only when the
                // server asks for a password and none was given.
                const char* env = std::getenv("FTPPASSWORD");
                if (!env) {
                    if (Tracing()) Trace("%08x:     Password required but not provided. Cant login\n", Id());
                    SetError(kFtpLoginFailed);
                    DropControl();
                    return nullptr;
                }
                pass = Cut(std::string("PASS ") + env, kCommandSize);
            }
            if (Tracing()) Trace("%08x:     Password..\n", Id());
            reply = control_->Command(pass.c_str(), true);
        }
        if (IsCompletion(reply)) {
            if (Tracing()) Trace("%08x:     Logged in OK(ccon=%08x,err=%d)\n", Id(), control_->Id(), int(error_));
            ClearError();
            return control_;
        }
    }
    if (Tracing()) Trace("%08x:     Cant login..\n", Id());
    // A server that went silent (or never greeted) did not refuse the
    // login: it could not be reached.
    const bool silent = reply < 0 && (greeting < 0 || (control_->Tcp() && control_->Tcp()->WentSilent()));
    // Set while control_ still stands, because GetErrorText takes the server's words from it, such
    // as those of a 530. After DropControl the text would be empty.
    SetError(silent ? kFtpConnectFailed : kFtpLoginFailed);
    DropControl();
    return nullptr;
}

// Text that begins with a digit is tried as a dotted address first, which saves the lookup. A host
// name that merely begins with a digit does not parse and still goes to the resolver.
bool FtpConnection::ResolveName(const std::string& name, in_addr& address) {
    if (std::isdigit((unsigned char)name[0]) && inet_pton(AF_INET, name.c_str(), &address) == 1) return true;
    if (Tracing()) Trace("%08x:     Resolving %s\n", Id(), name.c_str());
    int resolverError = 0;
    ResolveResult r = ResolveHost(name, address, resolverError);
    if (r == ResolveResult::Ok) return true;
    SetError(r == ResolveResult::TryAgain ? kFtpResolveTryAgain : kFtpResolveFailed);
    if (Tracing()) Trace("%08x:     Error resolving:%d \n", Id(), resolverError);
    return false;
}

void FtpConnection::StartStatistics() {
    // Set 1 ms back so that the first elapsed time announced is at least 1, not 0.
    startTime_ = MillisecondsNow() - 1;
    bytes_ = 0;
    lastReport_ = 0;
    AnnounceProperty(*this, kPropPosition, position_);
    AnnounceProperty(*this, kPropBytes, bytes_);
    AnnounceProperty(*this, kPropMillis, int64_t(MillisecondsNow() - startTime_));
}

uint32_t FtpConnection::OpenListing(std::string directory) {
    if (!path_.empty()) {
        SetError(kFtpTransferOpen);
        return kFtpTransferOpen;
    }
    // For a host that is no FTP server ConnectAndLogin answers null each time. Only the failure of
    // an FTP server ends the call here; a proxy's listing goes on to OpenTransfer.
    if (!ConnectAndLogin() && host_ && host_->Type() == kHostFtpServer) return error_;
    position_ = 0;
    // With position 0 and this at 0, OpenFtpTransfer sends no REST for a listing. OpenFile sets -1
    // instead, so that a read sends REST even at 0.
    restState_ = 0;
    if (directory.empty()) directory = "/";
    if (directory.size() > 1 && directory.back() == '/') directory.pop_back();  // the root "/" stays
    openMode_ = kOpenRead;
    listingKind_ = host_ ? host_->Options().listingKind : 1;
    path_ = Cut(directory, kPathSize);
    AnnounceProperty(*this, kPropListingKind, int64_t(listingKind_));
    AnnounceProperty(*this, kPropPath, std::string_view(path_));
    int64_t rc = OpenTransfer();
    if (rc != 0) {
        // The path had to be set before OpenTransfer, which builds its command from it. Left in
        // place after a failure, it would make the next open fail with kFtpTransferOpen.
        path_.clear();
        AnnounceProperty(*this, kPropPath, std::string_view(path_));
        // A negative answer comes from a failed login, which left its code in error_; a positive
        // one is the code itself.
        return rc < 0 ? error_ : uint32_t(rc);
    }
    StartStatistics();
    SetState(kConnTransfer);
    ClearError();
    return 0;
}

uint32_t FtpConnection::OpenFile(const std::string& path, int64_t position, int32_t mode, int64_t uploadLength) {
    if (!path_.empty()) return kFtpTransferOpen;
    int type = host_ ? host_->Type() : kHostMeta;
    // The range test relies on the mode constants running from kOpenRead up to kOpenAppend. A
    // proxy takes reads and writes but no append, and without a host the type is kHostMeta, which
    // is refused.
    bool allowed = (type == kHostFtpServer && mode >= kOpenRead && mode <= kOpenAppend) ||
                   (type == kHostHttpProxy && (mode == kOpenRead || mode == kOpenWrite));
    if (!allowed) {
        if (Tracing()) Trace("%08x: Error - trying to open for %i with hc->tp==%i\n", Id(), mode, type);
        SetError(kFtpCommandRefused);
        return kFtpCommandRefused;
    }
    openMode_ = mode;
    uploadLength_ = mode == kOpenWrite ? uploadLength : -1;
    position_ = position < 0 ? 0 : position;
    listingKind_ = 0;
    path_ = Cut(path.empty() ? "/" : path, kPathSize);
    AnnounceProperty(*this, kPropListingKind, int64_t(listingKind_));
    AnnounceProperty(*this, kPropPath, std::string_view(path_));
    if (type == kHostFtpServer && !ConnectAndLogin()) {
        path_.clear();
        AnnounceProperty(*this, kPropPath, std::string_view(path_));
        return error_;
    }
    restState_ = -1;
    int64_t rc = OpenTransfer();
    if (rc != 0) {
        path_.clear();
        AnnounceProperty(*this, kPropPath, std::string_view(path_));
        // An error_ of 0 must not be returned here, as the caller would take it for a successful
        // open.
        return rc < 0 ? (error_ ? error_ : kFtpLoginFailed) : uint32_t(rc);
    }
    StartStatistics();
    SetState(kConnTransfer);
    ClearError();
    return 0;
}

// Called to open a transfer and again before each block moved. It answers 0 when bytes can move,
// -1 when the login failed, else an error code. A data connection found broken is replaced for a
// read, which goes on at position_: after 5000 bytes read from 0, it is asked for again at 5000. A
// broken upload is ended instead.
int64_t FtpConnection::OpenTransfer() {
    const bool proxy = host_ && host_->Type() == kHostHttpProxy;
    if (!proxy && !ConnectAndLogin()) return -1;
    uint32_t remembered = 0;
    if (data_) {
        if (data_->GetState() == kTcpConnected) {
            ClearError();
            return 0;
        }
        DropData();
        // An upload cannot go on from our own count: it counts what we handed
        // to send, not what the server stored, and an append from there would
        // leave a silent gap (a new PUT through a proxy would even replace the
        // file with only the rest). The write fails instead, and the upload
        // is over: the server's final reply to it is read now (it says why),
        // so that it is never taken for the answer to a later command.
        if (openMode_ != kOpenRead && listingKind_ == 0) {
            int reply = control_ ? control_->Command(nullptr, true) : -1;
            // A 1xx is not yet the verdict, so one more reply is read. Upload passes a refusal
            // such as 552 on to its caller through brokenUploadReply_.
            if (IsPreliminary(reply)) reply = control_->Command(nullptr, true);
            brokenUploadReply_ = reply;
            path_.clear();
            AnnounceProperty(*this, kPropPath, std::string_view(path_));
            SetState(kConnInUse);
            SetError(kFtpDataBroken);
            return kFtpDataBroken;
        }
        // OpenFtpTransfer makes this the current error once the reopening has worked, so the break
        // is announced although the read goes on. The next bytes moved clear it.
        remembered = kFtpDataBroken;
        // The server's answer to the broken transfer may wait on the control
        // connection; read it now, so it is not taken for the answer to TYPE.
        while (control_ && control_->BytesAvailable() > 0 && control_->Command(nullptr, true) >= 0) {
        }
    }
    return proxy ? OpenProxyTransfer(remembered) : OpenFtpTransfer(remembered);
}

// The steps depend on their order: TYPE and CWD prepare the session, PASV or PORT must set up the
// data side before the transfer command, and REST comes directly before that command because it
// applies to what follows it.
int64_t FtpConnection::OpenFtpTransfer(uint32_t remembered) {
    ConnStateGuard opening(this, kConnOpening);
    if (Tracing())
        Trace("%08x: fopen() filename=%s acc=%i filepos=%lld\n", Id(), path_.c_str(), openMode_,
              (long long)position_);
    // The mode itself changes, not just the command, so everything that looks at it later sees a
    // store. The STOR then replaces whatever the file held.
    if (openMode_ == kOpenAppend && position_ == 0) openMode_ = kOpenWrite;

    // TYPE, logging in again when the server refuses it.
    const HostOptions& o = host_->Options();
    // With kTransferAsciiListings only listings go as text; files stay binary, since converted
    // line ends would shift the byte positions.
    bool ascii = o.transferType == kTransferAscii || (o.transferType == kTransferAsciiListings && listingKind_ != 0);
    // A refusal costs the session: it is dropped and a new login comes before the next try.
    // Counting starts at 0, so a kTypeRetries of 2 would send TYPE up to three times.
    for (int attempt = 0;; ++attempt) {
        int reply = control_->Command(ascii ? "TYPE A" : "TYPE I", true);
        if (IsCompletion(reply)) break;
        DropControl();
        if (attempt >= kTypeRetries || !ConnectAndLogin()) {
            SetError(kFtpTypeRefused);
            return kFtpTypeRefused;
        }
    }
    // The listing commands below carry no path, so the session has to stand in the directory
    // first.
    if (listingKind_ != 0) {
        changedDirectory_ = 1;
        std::string cwd = "CWD " + path_;
        if (!IsCompletion(control_->Command(cwd.c_str(), true))) {
            SetError(kFtpCommandRefused);
            return kFtpCommandRefused;
        }
    }
    if (uint32_t rc = OpenDataChannel(); rc != 0) {
        SetError(rc);
        return rc;
    }

    // Where the data will begin.
    int64_t dataOffset = 0;
    if (position_ != 0 || restState_ == -1) {
        // For a read at 5000, an accepted REST puts dataOffset at 5000 and nothing is skipped. If
        // it is refused, dataOffset stays 0 and SkipForward throws away the first 5000 bytes.
        if (openMode_ == kOpenRead) {
            std::string rest = "REST " + std::to_string(position_);
            if (IsIntermediate(control_->Command(rest.c_str(), true))) {
                dataOffset = position_;
                restState_ = 1;
            } else {
                restState_ = 0;
            }
        } else if (openMode_ == kOpenWrite) {
            // STOR writes from the start of the file, so the count begins at 0 whatever position
            // was asked for.
            position_ = 0;
        } else {
            // Equal offsets leave SkipForward nothing to read, as this connection is for sending.
            dataOffset = position_;
        }
    }

    std::string command;
    if (listingKind_ != 0)
        command = listingKind_ == 2 ? "LIST -a" : listingKind_ == 3 ? "NLST" : "LIST";
    else
        command = (openMode_ == kOpenRead ? "RETR " : openMode_ == kOpenWrite ? "STOR " : "APPE ") + path_;
    int reply = control_->Command(command.c_str(), true);
    bool ok = IsPreliminary(reply);
    // In active mode the server connects to us, and it is awaited only after its 1xx. After a
    // refusal no connection would come, and the wait would only run into the time-out.
    if (ok && !o.passive) {
        uint32_t server = control_->Tcp()->PeerAddress().sin_addr.s_addr;
        ok = data_->Accept(server) == kTcpConnected;
    }
    if (!ok) {
        DropData();
        SetError(kFtpCommandRefused);
        return kFtpCommandRefused;
    }

    if (uint32_t rc = SkipForward(dataOffset); rc != 0) return rc;
    // For a fresh open remembered is 0, and this clears an error left from earlier.
    if (error_ != 0 || remembered != 0) SetError(remembered);
    return 0;
}

// Reads and drops bytes until the data stands at position_: from 0 to 600 that takes 270, 270 and
// 60 if each receive is full. Going through ReceiveData leaves position_ and the statistics alone.
// If the data ends too early the open fails, as reads would otherwise start at the wrong place.
uint32_t FtpConnection::SkipForward(int64_t dataOffset) {
    // A peer that claims to begin past the position cannot be served.
    bool ok = dataOffset <= position_;
    char discard[270];
    while (ok && dataOffset < position_) {
        int want = int(std::min<int64_t>(position_ - dataOffset, int64_t(sizeof discard)));
        int got = ReceiveData(discard, want);
        ok = got >= 1;
        dataOffset += got;
    }
    if (ok) return 0;
    DropData();
    SetError(kFtpSkipFailed);
    return kFtpSkipFailed;
}

// On success data_ is connected in passive mode but only listening in active mode, where
// OpenFtpTransfer accepts the server later. Errors are returned, and the caller records them.
uint32_t FtpConnection::OpenDataChannel() {
    const HostOptions& o = host_->Options();
    if (o.passive) {
        if (!IsCompletion(control_->Command("PASV", true))) return kFtpConnectFailed;
        sockaddr_in address{};
        if (!ParsePassiveReply(control_->Reply(), address)) return kFtpConnectFailed;
        const sockaddr_in& peer = control_->Tcp()->PeerAddress();
        if (address.sin_addr.s_addr != peer.sin_addr.s_addr && !o.allowForeignPassive) {
            // A reply pointing elsewhere would make us connect wherever the
            // server says; the server itself is where its data lives.
            sockaddr_in named = address;
            // Only the address is replaced; the port from the reply is kept, as it is known from
            // nowhere else.
            address.sin_addr = peer.sin_addr;
            Trace("%08x: PASV named %s, connecting to the server at %s instead\n", Id(), FormatAddress(named).c_str(),
                  FormatAddress(address).c_str());
        }
        data_ = FtpDataConnection::CreateClient(o.timeoutSec, address, &host_->Stop()).release();
        if (data_->GetState() != kTcpConnected) {
            DropData();
            return kFtpConnectFailed;
        }
        return 0;
    }
    // Port 0 lets the system choose a free port, which is then read back for the PORT command.
    data_ = FtpDataConnection::CreateServer(o.timeoutSec, 0, &host_->Stop()).release();
    sockaddr_in listening{}, local{};
    if (data_->GetState() != kTcpListening || data_->GetLocalAddress(listening) != 0 ||
        !control_->Tcp()->LocalAddress(local)) {
        DropData();
        return kFtpActiveFailed;
    }
    // The address comes from our end of the control connection, which the server already talks to;
    // the listening socket supplies just the port.
    uint32_t a = ntohl(local.sin_addr.s_addr);
    uint16_t port = ntohs(listening.sin_port);
    char command[64];
    // PORT takes six decimal bytes, high byte first: port 50000 goes out as 195,80, since 195 *
    // 256 + 80 = 50000.
    std::snprintf(command, sizeof command, "PORT %u,%u,%u,%u,%u,%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255,
                  unsigned(port >> 8), unsigned(port & 255));
    if (!IsCompletion(control_->Command(command, true))) {
        DropData();
        return kFtpActiveFailed;
    }
    return 0;
}

int FtpConnection::ReceiveData(void* buffer, int size) {
    return proxyBody_ ? proxyBody_->Read(buffer, size) : data_->Receive(buffer, size);
}

TransferResult FtpConnection::Read(void* buffer, int size) {
    // A negative size is turned into an empty buffer, as it would otherwise become a huge size_t.
    iovec one{buffer, size_t(size > 0 ? size : 0)};
    return ReadV(&one, 1);
}

// An end of data is not yet a success: it is returned with the server's final reply, so the caller
// can tell a complete file (226) from one the server broke off (426).
TransferResult FtpConnection::ReadV(const iovec* buffers, int count) {
    if (path_.empty()) {
        SetError(kFtpNoTransfer);
        return TransferResult::Failure();
    }
    if (openMode_ != kOpenRead) {
        SetError(kFtpReadOnWrite);
        return TransferResult::Failure();
    }
    // OpenTransfer logs in first where the connection was lost.
    if (OpenTransfer() != 0) return TransferResult::Failure();
    // A proxy's body fills only the first buffer in one call. The count returned tells the caller
    // how far it got.
    int n = !data_ ? -1
            : proxyBody_ ? proxyBody_->Read(buffers[0].iov_base, int(buffers[0].iov_len))
                         : data_->ReceiveV(buffers, count);
    if (n < 0) {
        // A receive that failed (time-out, reset) is no end of the data.
        CloseTransfer();
        // Set after CloseTransfer, which clears the error when the server's last reply is a 2xx.
        SetError(kFtpDataBroken);
        return TransferResult::Failure();
    }
    if (n == 0) return TransferResult::EndedWith(CloseTransfer());
    NoteMoved(n);
    return TransferResult::Moved(n);
}

// Write and WriteAll differ only in the send they pass in. It is called only while data_ is set,
// so they use data_ without a check.
template <typename SendFn> TransferResult FtpConnection::Upload(SendFn send) {
    if (path_.empty()) {
        SetError(kFtpNoTransfer);
        return TransferResult::Failure();
    }
    if (host_ && host_->Type() == kHostFtpServer && !ConnectAndLogin()) return TransferResult::Failure();
    // Cleared so that the reply to an earlier broken upload is not reported for this one;
    // OpenTransfer fills it again only if it finds the upload broken.
    brokenUploadReply_ = 0;
    if (OpenTransfer() != 0) {
        const int reply = brokenUploadReply_;
        return TransferResult::Failure(reply > 0 && !IsCompletion(reply) ? reply : 0);
    }
    int n = data_ ? send() : -1;
    if (n < 1) {
        // The final reply is read even after a failed send because it may hold the reason, such as
        // a 452 for a full disk. A 2xx or no reply explains nothing, and the error is then
        // kFtpDataBroken.
        int code = CloseTransfer();
        if (code > 0 && !IsCompletion(code)) return TransferResult::Failure(code);
        SetError(kFtpDataBroken);
        return TransferResult::Failure();
    }
    NoteMoved(n);
    return TransferResult::Moved(n);
}

TransferResult FtpConnection::Write(const void* bytes, int length) {
    return Upload([&] { return data_->Send(bytes, length); });
}

TransferResult FtpConnection::WriteAll(const void* bytes, int length) {
    return Upload([&] { return data_->SendAll(bytes, length); });
}

void FtpConnection::NoteMoved(int n) {
    bytes_ += n;
    position_ += n;
    int64_t elapsed = int64_t(MillisecondsNow() - startTime_);
    // The counters stay exact, but announcements come more than 100 ms apart: of blocks at 90,
    // 110, 180 and 215 ms, those at 110 and 215 are announced.
    if (elapsed - lastReport_ > 100) {
        lastReport_ = elapsed;
        AnnounceProperty(*this, kPropBytes, bytes_);
        AnnounceProperty(*this, kPropMillis, elapsed);
        AnnounceProperty(*this, kPropPosition, position_);
    }
    ClearError();
}

// Returns the server's final reply, 0 when no data connection was open, or a negative value when
// the reply could not be read. The path is cleared in each case, so a new transfer can be opened.
int FtpConnection::CloseTransfer() {
    int result = 0;
    if (data_) {
        // Stands as the result where no control connection exists to give a reply, as for a read
        // through a proxy.
        result = 200;
        if (host_ && host_->Type() == kHostHttpProxy && openMode_ != kOpenRead) result = CloseProxyUpload();
        // Must come before the wait for the reply: in an upload the closed data connection is what
        // tells the server that the file is complete.
        DropData();
        if (control_) {
            // The transfer's 1xx was read when it opened: the next reply ends it.
            result = 0;
            // Replies that have already arrived are all read and the last one counts, so none is
            // left for a later command. Only when nothing has arrived is one waited for.
            while (control_->BytesAvailable() > 0) {
                result = control_->Command(nullptr, true);
                if (result < 0) break;
            }
            if (result == 0) result = control_->Command(nullptr, true);
            if (IsPreliminary(result)) result = ReplyAfterLateMark(result);
        }
    }
    path_.clear();
    AnnounceProperty(*this, kPropPath, std::string_view(path_));
    SetState(kConnInUse);
    if (IsCompletion(result)) ClearError();
    return result;
}

int FtpConnection::ReplyAfterLateMark(int mark) {
    // Some servers end a transfer that the client broke off with a second
    // 1xx line and nothing after it: waiting for a final reply would wait
    // forever. A NOOP's 200 marks the end of what they still send; a final
    // reply in front of it is the transfer's.
    int result = mark;
    // Sent without reading its reply, because the replies still due to the transfer come first;
    // the loop reads them all in turn.
    if (control_->Command("NOOP", false) != 0) return -1;
    // A 226 followed by 200 gives 226; a 200 alone gives back the 1xx mark. If no 200 comes within
    // the limit the answer is -1, as replies can no longer be matched to commands.
    for (int replies = 0; replies < kMaxLateReplies; ++replies) {
        int reply = control_->Command(nullptr, true);
        if (reply < 0) return -1;
        if (reply == 200) return result;
        if (!IsPreliminary(reply)) result = reply;
    }
    return -1;
}

// Repeats the command at most once, and only if the caller allows it. Steps that depend on the one
// before must pass false for reconnect: an RNTO sent in a new session would have lost its RNFR.
int FtpConnection::SendCommand(const char* command, bool wantReply, bool reconnect) {
    int result = control_ ? control_->Command(command, wantReply) : -1;
    if (reconnect && result == -1) {
        ConnectAndLogin();
        if (control_) result = control_->Command(command, wantReply);
    }
    return result;
}

}  // namespace skiffd
