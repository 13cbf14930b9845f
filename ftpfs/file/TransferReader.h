// Reads of an FTP connection's open read transfer through a 64 KiB
// read-ahead buffer: the page cache asks for a page at a time, and one
// receive per page would cost a system call (and a socket check) per 4 KiB.
#pragma once
#include "ftpfs/ftp/FtpConnection.h"

#include <cstdint>
#include <memory>

namespace skiffd {

class TransferReader {
public:
    static constexpr int kAheadSize = 65536;

    void SetConnection(FtpConnection* connection) { connection_ = connection; }
    // True while a read transfer is open or read-ahead bytes are left.
    bool Reading() const;
    // Offset in the file of the next byte Read gives.
    int64_t Position() const { return connection_->Position() - Buffered(); }
    // Up to `count` bytes: moved (> 0); else what FtpConnection::Read
    // answers at the end or on failure.
    TransferResult Read(void* into, int count);
    // The same into several buffers: what the read-ahead buffer holds, or
    // else one receive straight into them (no copy through it).
    TransferResult ReadV(const iovec* buffers, int count);
    // Forgets the read-ahead bytes (before the transfer is closed or replaced).
    void Discard() { start_ = end_ = 0; }

private:
    int Buffered() const { return end_ - start_; }

    FtpConnection* connection_ = nullptr;
    std::unique_ptr<uint8_t[]> ahead_;
    int start_ = 0, end_ = 0;  // the read-ahead bytes not yet given out
};

}  // namespace skiffd
