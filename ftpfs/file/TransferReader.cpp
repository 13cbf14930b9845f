/*
 * Serves small reads out of one larger receive, and lets reads into several buffers go straight to
 * the connection once that store is used up. Both hand out leftover bytes first, so the order of
 * the file holds when they are mixed.
 */
#include "ftpfs/file/TransferReader.h"

#include <algorithm>
#include <cstring>

namespace skiffd {

bool TransferReader::Reading() const {
    return Buffered() > 0 || (!connection_->Path().empty() && connection_->Mode() == kOpenRead);
}

TransferResult TransferReader::Read(void* into, int count) {
    // Refilled only when drained: with 100 bytes left, a request for 4096 moves 100, and the next
    // one receives.
    if (Buffered() == 0) {
        if (!ahead_) ahead_ = std::make_unique_for_overwrite<uint8_t[]>(kAheadSize);
        const TransferResult r = connection_->Read(ahead_.get(), kAheadSize);
        if (!r.MovedBytes()) return r;
        start_ = 0;
        end_ = r.bytes;
    }
    const int piece = std::min(count, Buffered());
    std::memcpy(into, ahead_.get() + start_, size_t(piece));
    start_ += piece;
    return TransferResult::Moved(piece);
}

TransferResult TransferReader::ReadV(const iovec* buffers, int count) {
    if (Buffered() == 0) return connection_->ReadV(buffers, count);
    int copied = 0;
    for (int i = 0; i < count && Buffered() > 0; ++i) {
        const int piece = std::min(int(buffers[i].iov_len), Buffered());
        std::memcpy(buffers[i].iov_base, ahead_.get() + start_, size_t(piece));
        start_ += piece;
        copied += piece;
    }
    return TransferResult::Moved(copied);
}

}  // namespace skiffd
