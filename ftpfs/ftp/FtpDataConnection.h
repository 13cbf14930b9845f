// The FTP data channel of one transfer: a client of the server's passive
// address, or a listening socket announced with PORT.
#pragma once
#include "ftpfs/items/Item.h"
#include "ftpfs/net/TcpConnection.h"

namespace skiffd {

class FtpDataConnection : public Item {
public:
    // Connects to the server's data address. `stop`: the host's end. Both
    // factories answer the channel locked for the caller.
    static ItemPtr<FtpDataConnection> CreateClient(int timeoutSec, const sockaddr_in& address,
                                                   const StopSignal* stop = nullptr);
    // Listens on the local port (0: any) for the server to connect.
    static ItemPtr<FtpDataConnection> CreateServer(int timeoutSec, uint16_t port, const StopSignal* stop = nullptr);

    // The listening socket's address: 0 when filled, -1 when not listening.
    int GetLocalAddress(sockaddr_in& out);
    // Takes the server's connection, refusing any other peer than
    // allowedPeer (network order; 0 = any). State afterwards, -1 without TCP.
    int32_t Accept(uint32_t allowedPeer);
    int Receive(void* buffer, int size);
    int ReceiveV(const iovec* buffers, int count);
    int Send(const void* bytes, int length, bool secret = false);
    int SendAll(const void* bytes, int length);  // as TcpConnection::SendAll
    int32_t GetState();
    TcpConnection* Tcp() const { return tcp_.get(); }

private:
    FtpDataConnection(const char* className);
    ItemPtr<TcpConnection> tcp_;
};

}  // namespace skiffd
