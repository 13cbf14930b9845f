// The FTP control channel: command lines out, numbered replies in.
#pragma once
#include "ftpfs/items/Item.h"
#include "ftpfs/net/TcpConnection.h"

#include <string>

namespace skiffd {

class FtpControlConnection : public Item {
public:
    static constexpr int kReplySize = 1000;          // a reply line longer than 999 bytes fails the command
    static constexpr int kMaxReplyLines = 10000;      // a reply that never ends fails the command

    // `stop`: the host's end, heeded by every wait (none: not heeded).
    FtpControlConnection(const sockaddr_in& server, int timeoutSec, const StopSignal* stop = nullptr);

    // Sends command (nullptr: none, to read a pending reply) and, when
    // wanted, reads the reply. Answers the three-digit code, 0 when no reply
    // was wanted, -1 on failure (no connection, line too long, time-out, a
    // command containing CR, LF or NUL). The command and its whole reply
    // share one time-out: lines that do not end the reply are no progress.
    int Command(const char* command, bool wantReply);
    int BytesAvailable();
    int32_t GetState();
    // The last final reply line, without CR LF.
    const char* Reply() const { return reply_; }
    TcpConnection* Tcp() const { return tcp_.get(); }

private:
    ItemPtr<TcpConnection> tcp_;
    char reply_[kReplySize] = {};
};

}  // namespace skiffd
