/*
 * Carries one transfer's bytes by passing each call on to a TCP connection it owns. Both factories
 * build the item first and then give it its TCP side, either a client or a listener. The
 * forwarding methods answer -1 while there is no TCP object, and the state then reads as not
 * connected, so callers need no check of their own.
 */
#include "ftpfs/ftp/FtpDataConnection.h"

namespace skiffd {

FtpDataConnection::FtpDataConnection(const char* className) : Item(kTypeFtpDataConnection, className) {}

ItemPtr<FtpDataConnection> FtpDataConnection::CreateClient(int timeoutSec, const sockaddr_in& address,
                                                           const StopSignal* stop) {
    ItemPtr<FtpDataConnection> d = AdoptItem(new FtpDataConnection("FTP Data Connection"));
    d->tcp_ = TcpConnection::CreateClient(address, timeoutSec, stop);
    return d;
}

ItemPtr<FtpDataConnection> FtpDataConnection::CreateServer(int timeoutSec, uint16_t port, const StopSignal* stop) {
    ItemPtr<FtpDataConnection> d = AdoptItem(new FtpDataConnection("FTP Data Connection(server)"));
    d->tcp_ = TcpConnection::CreateServer(port, timeoutSec, stop);
    return d;
}

int FtpDataConnection::GetLocalAddress(sockaddr_in& out) {
    // Without a TCP object the state is kTcpNotConnected, so this test also keeps the next line
    // from going through an empty tcp_.
    if (GetState() != kTcpListening) return -1;
    return tcp_->LocalAddress(out) ? 0 : -1;
}

int32_t FtpDataConnection::Accept(uint32_t allowedPeer) { return tcp_ ? tcp_->Accept(allowedPeer) : -1; }
int FtpDataConnection::Receive(void* buffer, int size) { return tcp_ ? tcp_->Receive(buffer, size) : -1; }
int FtpDataConnection::ReceiveV(const iovec* buffers, int count) { return tcp_ ? tcp_->ReceiveV(buffers, count) : -1; }
int FtpDataConnection::Send(const void* bytes, int length, bool secret) {
    return tcp_ ? tcp_->Send(bytes, length, secret) : -1;
}
int FtpDataConnection::SendAll(const void* bytes, int length) { return tcp_ ? tcp_->SendAll(bytes, length) : -1; }
int32_t FtpDataConnection::GetState() { return tcp_ ? tcp_->GetState() : kTcpNotConnected; }

}  // namespace skiffd
