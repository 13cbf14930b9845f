/*
 * Sends one command line at a time over an owned TCP connection and reads reply lines until one
 * yields a final code. Failures of any kind come back as -1, so a caller learns whether the
 * channel still stands from the state.
 */
#include "ftpfs/ftp/FtpControlConnection.h"

#include "ftpfs/ftp/FtpReplyParser.h"
#include "ftpfs/trace/Trace.h"

#include <cctype>
#include <cstring>

namespace skiffd {

FtpControlConnection::FtpControlConnection(const sockaddr_in& server, int timeoutSec, const StopSignal* stop)
    : Item(kTypeFtpControlConnection, "FTP Control Connection") {
    if (Tracing()) Trace("%08x: New Control Connection. Creating TCP connection\n", Id());
    tcp_ = TcpConnection::CreateClient(server, timeoutSec, stop);
    if (Tracing()) Trace("%08x:   TCP connection created\n", Id());
}

int32_t FtpControlConnection::GetState() { return tcp_ ? tcp_->GetState() : kTcpNotConnected; }

int FtpControlConnection::BytesAvailable() { return tcp_ ? tcp_->BytesAvailable() : -1; }

int FtpControlConnection::Command(const char* command, bool wantReply) {
    if (GetState() != kTcpConnected) return -1;
    // Reading command[4] is in bounds because four characters have already matched; "PASSWORD" is
    // not masked, "PASS x" is.
    bool secret = command && std::strncmp(command, "PASS", 4) == 0 && (command[4] == ' ' || command[4] == '\0');
    if (Tracing())
        Trace("%08x: Command received: %s (%s)\n", Id(), command ? (secret ? "PASS ****" : command) : "",
              wantReply ? "response" : "no response");
    if (command && std::strpbrk(command, "\r\n")) {
        // A line break inside a command would let a name smuggle in commands of its own.
        Trace("%08x: Refused a command that holds a line break\n", Id());
        return -1;
    }
    // The destructor ends the operation on every return below, including failed writes and reads.
    struct Operation {
        TcpConnection* tcp;
        ~Operation() { tcp->EndOperation(); }
    } operation{tcp_.get()};
    tcp_->BeginOperation();
    // A null command sends nothing and just waits for the next reply.
    if (command && tcp_->WriteLine(command, secret) != 0) return -1;
    if (!wantReply) return 0;
    // The bound keeps a server that never finishes its reply from holding the caller forever;
    // reply_ keeps only the last line read.
    for (int lines = 0; lines < kMaxReplyLines; ++lines) {
        if (tcp_->ReadLine(reply_, kReplySize) != 1) return -1;
        int code = FinalReplyCode(reply_);
        if (code < 0) continue;
        if (Tracing()) Trace("%08x: Response received: %d\n", Id(), code);
        return code;
    }
    return -1;
}

}  // namespace skiffd
