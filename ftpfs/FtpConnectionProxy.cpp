// Transfers of FTP connections whose host is an HTTP proxy. Until the proxy
// requests are built, such a transfer cannot be opened.
#include "FtpConnection.h"
#include "Trace.h"

namespace skiffd {

int64_t FtpConnection::OpenProxyTransfer() {
    Trace("%08x: HTTP proxy transfers are not available\n", Id());
    SetError(kFtpConnectFailed);
    return kFtpConnectFailed;
}

int FtpConnection::CloseProxyUpload() { return 200; }

}  // namespace skiffd
