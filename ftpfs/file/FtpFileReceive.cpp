// The receiving thread of FtpFile: a file read on from where it stood keeps
// its transfer receiving into the pages ahead of the reads, so that the
// copy of one answer and the receive of the next overlap.
#include "ftpfs/file/FtpFile.h"

#include "ftpfs/requests/CancelToken.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>
#include <chrono>
#include <sys/uio.h>
#include <system_error>

namespace skiffd {
namespace {

// How long a stop waits for a receive under way to end by itself: with a
// server that sends it ends within a moment. One that waits on a silent
// server is cut off after it (its connection is then dropped).
constexpr std::chrono::milliseconds kStopGrace{500};

}  // namespace

void FtpFile::MaybeStartReceiving() {
    // A read that went on from the last one, on a file nobody writes.
    if (writeAccess_ != 0 || streak_ == 0 || !connection_ || !reader_.Reading()) return;
    StartReceiving();
}

void FtpFile::StartReceiving() {
    const int64_t at = reader_.Position();
    if (at < position_) return;
    // The pages hold every byte from the position to where the transfer
    // stands; the thread fills on from there.
    for (int64_t p = position_; p < at;) {
        const size_t i = FilePages::IndexOf(p);
        const int64_t pageStart = FilePages::StartOf(i);
        const int64_t stop = std::min(at, pageStart + FilePage::kSize);
        const FilePage& page = pages_[i];
        if (page.Empty() || pageStart + page.start > p || pageStart + page.End() < stop) return;
        p = stop;
    }
    const size_t head = FilePages::IndexOf(at);
    const int inHead = int(at % FilePage::kSize);
    pages_.Grow(head + 1);
    if (inHead == 0) {
        pages_.Release(head);
    } else {
        FilePage& page = pages_[head];
        if (page.Empty() || page.start != 0 || page.End() < inHead) return;
        page.length = uint16_t(inHead);
    }
    // What the pages hold past the transfer (reads elsewhere before) is
    // let go: the thread receives it anew, each page from its start.
    if (highestCached_ > at)
        for (size_t i = head + 1; i <= FilePages::IndexOf(highestCached_ - 1) && i < pages_.Count(); ++i)
            if (!pages_[i].Empty()) pages_.Release(i);
    highestCached_ = at;
    if (lowestCached_ < 0 || lowestCached_ > position_) lowestCached_ = position_;
    auto receiving = std::make_unique<ReceiveAhead>();
    receiving->validFrom = position_;
    receiving->end = at;
    receiving_ = std::move(receiving);
    try {
        receiving_->thread = std::thread([this] { ReceiveLoop(); });
    } catch (const std::system_error& e) {
        // The reads receive for themselves.
        Trace("%08x: Cant start a receiving thread: %s\n", Id(), e.what());
        receiving_.reset();
        return;
    }
    if (Tracing()) Trace("%08x: Receiving %s ahead from %lld\n", Id(), path_.c_str(), (long long)at);
}

void FtpFile::ReceiveLoop() {
    ReceiveAhead& r = *receiving_;
    CancelToken token;
    CancelScope scope(token);
    constexpr int64_t kRunBytes = kReceiveRunPages * FilePage::kSize;
    std::unique_lock lock(r.mutex);
    r.token = &token;
    TransferResult result;
    for (;;) {
        // Room: all pages held stay within the span of a long read.
        r.room.wait(lock, [&] { return r.stop || r.end + kRunBytes <= lowestCached_ + kReleaseSpan; });
        if (r.stop) break;
        iovec buffers[kReceiveRunPages];
        size_t index[kReceiveRunPages];
        const size_t head = FilePages::IndexOf(r.end);
        const int inHead = int(r.end % FilePage::kSize);
        pages_.Grow(head + kReceiveRunPages + 1);
        for (int k = 0; k < kReceiveRunPages; ++k) {
            index[k] = head + size_t(k);
            const int skip = k == 0 ? inHead : 0;
            buffers[k] = iovec{pages_.Buffer(index[k]) + skip, size_t(FilePage::kSize - skip)};
        }
        r.receiving = true;
        lock.unlock();
        const TransferResult got = reader_.ReadV(buffers, kReceiveRunPages);
        lock.lock();
        r.receiving = false;
        if (!got.MovedBytes()) {
            result = got.Ongoing() ? TransferResult::Failure() : got;
            break;
        }
        const int n = got.bytes;
        int left = n;
        for (int k = 0; left > 0; ++k) {
            const int piece = std::min(left, int(buffers[k].iov_len));
            FilePage& page = pages_[index[k]];
            page.start = 0;
            page.length = uint16_t((k == 0 ? inHead : 0) + piece);
            left -= piece;
        }
        r.end += n;
        r.moved.notify_all();
    }
    r.result = result;
    r.done = true;
    r.token = nullptr;
    r.moved.notify_all();
}

void FtpFile::ReleaseBehindReceived() {
    ReceiveAhead& r = *receiving_;
    const int64_t keepFrom = position_ - kKeepBehind;
    if (keepFrom < lowestCached_ + FilePage::kSize) return;
    const size_t from = FilePages::IndexOf(lowestCached_), to = FilePages::IndexOf(keepFrom);
    for (size_t i = from; i < to; ++i)
        if (!pages_[i].dirty) pages_.Release(i);
    lowestCached_ = FilePages::StartOf(to);
    r.validFrom = std::max(r.validFrom, lowestCached_);
    r.room.notify_one();
}

bool FtpFile::ReadReceived(uint8_t* out, int count, int& got) {
    ReceiveAhead& r = *receiving_;
    std::unique_lock lock(r.mutex);
    int64_t want = count;
    if (sizeKnown_) want = std::min<int64_t>(want, size_ - position_);
    if (want <= 0) {
        got = 0;
        return true;
    }
    if (position_ < r.validFrom || position_ > r.end || want > kLargestReceivedRead) return false;
    ReleaseBehindReceived();
    const int64_t wanted = position_ + want;
    while (r.end < wanted && !r.done) {
        // The thread's receive has the connection's time-out; the caller
        // who gives up does not wait for it.
        if (RequestCancelled()) {
            got = -1;
            return true;
        }
        r.moved.wait_for(lock, kCancelCheck);
    }
    if (r.end < wanted) {
        // The transfer ended first: at the end of the file (then the reads
        // go on from the pages), or broken off (an error, never a short read).
        const bool atEnd = r.result.Completed();
        lock.unlock();
        FinishReceiving();
        if (atEnd) return false;
        got = -1;
        return true;
    }
    pieces_.clear();
    for (int64_t at = position_; at < wanted; at = FilePages::StartOf(FilePages::IndexOf(at) + 1))
        pieces_.push_back(pages_[FilePages::IndexOf(at)].bytes.get());
    // A transfer that ended at the end of the file is done with; one that
    // broke off stays, so that the read that reaches the break fails.
    const bool ended = r.done && r.result.Completed();
    const int64_t received = r.end;
    lock.unlock();
    // The thread receives on meanwhile: the pages copied from lie behind its end.
    int64_t done = 0;
    for (const uint8_t* page : pieces_) {
        const int64_t inPage = (position_ + done) % FilePage::kSize;
        const int64_t piece = std::min(FilePage::kSize - inPage, want - done);
        CopyPageBytes(out + done, page + inPage, size_t(piece));
        done += piece;
    }
    position_ = wanted;
    if (!sizeKnown_ && received > size_) size_ = serverSize_ = received;
    if (ended) FinishReceiving();
    got = int(want);
    return true;
}

void FtpFile::StopReceiving() {
    if (!receiving_) return;
    ReceiveAhead& r = *receiving_;
    {
        std::unique_lock lock(r.mutex);
        r.stop = true;
        r.room.notify_all();
        if (!r.moved.wait_for(lock, kStopGrace, [&] { return r.done; }) && r.token) r.token->Cancel();
    }
    FinishReceiving();
}

void FtpFile::ForgetReceived() {
    if (lowestCached_ >= 0 && highestCached_ > lowestCached_)
        for (size_t i = FilePages::IndexOf(lowestCached_); i <= FilePages::IndexOf(highestCached_ - 1); ++i)
            if (!pages_[i].dirty) pages_.Release(i);
    lowestCached_ = highestCached_ = -1;
}

void FtpFile::FinishReceiving() {
    if (!receiving_) return;
    receiving_->thread.join();
    const ReceiveAhead& r = *receiving_;
    highestCached_ = std::max(highestCached_, r.end);
    if (r.result.Completed() && !sizeKnown_) LearnedEnd(r.end);
    if (!sizeKnown_ && highestCached_ >= size_) size_ = serverSize_ = highestCached_;
    receiving_.reset();
}

}  // namespace skiffd
