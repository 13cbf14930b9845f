// Transfers of FTP connections whose host is an HTTP proxy: every transfer
// is one request for an "ftp://" URL on a fresh TCP connection to the
// proxy. Downloads (files and listings) are GET with a byte range, uploads
// PUT; there is no FTP login on such a host.
#include "ftpfs/ftp/FtpConnection.h"

#include "ftpfs/ftp/ConnStateGuard.h"
#include "ftpfs/http/HttpProxyRequest.h"
#include "ftpfs/http/HttpResponseHead.h"
#include "ftpfs/trace/Trace.h"

#include <arpa/inet.h>
#include <cstdlib>

namespace skiffd {

namespace {

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

ReceiveFunction ReceiveFrom(FtpDataConnection* data) {
    return [data](void* buffer, int size) { return data->Receive(buffer, size); };
}

}  // namespace

int64_t FtpConnection::OpenProxyTransfer(uint32_t remembered) {
    ConnStateGuard opening(this, kConnOpening);
    if (openMode_ == kOpenAppend && position_ == 0) openMode_ = kOpenWrite;
    if (uint32_t rc = SendProxyRequest(); rc != 0) return rc;
    if (openMode_ == kOpenRead) {
        // An upload's body follows through Write; CloseTransfer reads the answer.
        if (uint32_t rc = ReadProxyResponse(); rc != 0) return rc;
    }
    if (error_ != 0 || remembered != 0) SetError(remembered);
    return 0;
}

uint32_t FtpConnection::SendProxyRequest() {
    if (Tracing()) Trace("%08x: Connecting to http proxy\n", Id());
    const HostOptions& o = host_->Options();
    if (!IsSafeProxyPath(path_) || !IsSafeProxyHost(hostName_)) {
        // The proxy decodes the URL into FTP commands of its own: a CR LF in
        // it would end one of them.
        Trace("%08x:     Error: control characters in the URL\n", Id());
        SetError(kFtpConnectFailed);
        return kFtpConnectFailed;
    }
    in_addr address{};
    if (!ResolveName(o.proxyHost, address)) return error_;
    sockaddr_in proxy{};
    proxy.sin_family = AF_INET;
    proxy.sin_port = htons(uint16_t(o.proxyPort));
    proxy.sin_addr = address;
    data_ = FtpDataConnection::CreateClient(o.timeoutSec, proxy, &host_->Stop()).release();
    if (data_->Tcp()) data_->Tcp()->HideBytesFromTraces();
    if (data_->GetState() != kTcpConnected) {
        DropData();
        SetError(kFtpConnectFailed);
        return kFtpConnectFailed;
    }

    ProxyRequestParts parts;
    parts.upload = openMode_ != kOpenRead;
    parts.user = userCommand_;
    parts.password = passwordCommand_;
    if (parts.password.empty()) {
        const char* env = std::getenv("FTPPASSWORD");
        if (env) parts.password = env;
    }
    parts.host = hostName_;
    parts.port = port_;
    parts.path = path_;
    // A listing asks for the directory's URL with its '/': for "/a/b" squid
    // links the entries as "b/name", names the listing parser must skip.
    if (listingKind_ != 0 && parts.path.back() != '/') parts.path += '/';
    if (parts.upload) position_ = 0;  // a PUT always writes the whole file
    // Every download asks from byte 0 and skips forward to the position.
    // squid's FTP gateway answers a range with 206 and the right headers
    // but sends the bytes from twice the offset (it restarts the FTP
    // transfer there and then cuts the range off again), so a ranged read
    // would hand out the wrong bytes.
    parts.position = 0;
    parts.noCache = o.noCache;
    parts.uploadLength = uploadLength_;
    if (Tracing()) Trace("%08x:     Header prepared: %s\n", Id(), BuildProxyRequest(parts, true).c_str());

    std::string request = BuildProxyRequest(parts, false);
    size_t sent = 0;
    while (sent < request.size()) {
        int n = data_->Send(request.data() + sent, int(request.size() - sent), true);
        if (n <= 0) break;
        sent += size_t(n);
    }
    if (sent < request.size()) {
        DropData();
        SetError(kFtpConnectFailed);
        return kFtpConnectFailed;
    }
    return 0;
}

uint32_t FtpConnection::ReadProxyResponse() {
    if (Tracing()) Trace("%08x:     Header sent waiting for response\n", Id());
    HttpResponseHead head;
    bool ok = ReadResponseHead(Id(), ReceiveFrom(data_), head);
    // Only a 2xx answer carries the file: the body of a redirect or an
    // error page would be taken for its content or its listing.
    if (ok && !IsSuccess(head.status)) {
        if (Tracing()) Trace("%08x:     Bad response\n", Id());
        ok = false;
    }
    if (!ok) {
        DropData();
        SetError(kFtpConnectFailed);
        return kFtpConnectFailed;
    }
    if (Tracing()) Trace("%08x:     Data follows\n", Id());
    proxyBody_ = std::make_unique<HttpBodyReader>(ReceiveFrom(data_), head);
    // A proxy that ignores the range still delivers the right bytes, at the
    // cost of reading them.
    return SkipForward(head.rangeStart);
}

int FtpConnection::CloseProxyUpload() {
    constexpr int kNoAnswer = 500;
    if (uploadLength_ >= 0 && bytes_ != uploadLength_) {
        // The proxy still waits for the declared rest: there is no answer to wait for.
        Trace("%08x: Upload ended after %lld of %lld bytes\n", Id(), (long long)bytes_, (long long)uploadLength_);
        return kNoAnswer;
    }
    // Without a declared length only the end of the stream ends the body.
    if (uploadLength_ < 0 && data_->Tcp()) data_->Tcp()->ShutdownSending();
    char answer[14] = {};
    bool ok = ReceiveExactly(ReceiveFrom(data_), answer, 13) == 13;
    for (int i = 9; ok && i < 12; ++i) ok = answer[i] >= '0' && answer[i] <= '9';
    if (!ok) {
        if (Tracing()) Trace("%08x: Can't get HTTP responce\n", Id());
        return kNoAnswer;
    }
    return (answer[9] - '0') * 100 + (answer[10] - '0') * 10 + (answer[11] - '0');
}

}  // namespace skiffd
