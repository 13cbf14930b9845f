#include "os2/fsd/ReadAhead.h"

#include "os2/errors.h"

#include <algorithm>
#include <atomic>

namespace os2::fsd {
namespace {

std::atomic<int64_t> g_held{0};  // bytes of every handle's chunk buffers

// Positions travel as u32 (0xFFFFFFFF stands for "beyond"): no read-ahead past them.
constexpr int64_t kPositionLimit = int64_t(UINT32_MAX) - 1;

}  // namespace

ReadAhead::~ReadAhead() { Forget(); }

int64_t ReadAhead::BytesHeld() { return g_held.load(); }

bool ReadAhead::NoteRead(int64_t offset) {
    const bool onward = expected_ >= 0 && offset == expected_;
    streak_ = onward ? streak_ + 1 : 0;
    return onward;
}

size_t ReadAhead::ChunkFor(size_t readSize) {
    if (readSize == 0 || readSize >= kLargestChunk) return std::max<size_t>(readSize, 1);
    return readSize * (kLargestChunk / readSize);
}

bool ReadAhead::Take(const KernelRequests& requests, OpenFile& file, int64_t offset, size_t size,
                     std::span<const uint8_t>& bytes, APIRET& rc) {
    rc = NO_ERROR;
    const bool readyHasIt = ready_.Holds(offset) && (offset < ready_.at + int64_t(ready_.length) || ready_.ends);
    if (!readyHasIt && (next_.OnItsWay() || next_.settled) && next_.at == offset) {
        if (next_.OnItsWay() && (rc = Arrive(requests, file, next_)) != NO_ERROR) return true;
        std::swap(ready_, next_);
        next_.settled = false;
        next_.length = next_.asked = 0;
    }
    if (!ready_.Holds(offset)) return false;
    const int64_t end = ready_.at + int64_t(ready_.length);
    const size_t n = size_t(std::min<int64_t>(int64_t(size), end - offset));
    // It goes on past the chunk, or into bytes the daemon failed to give
    // ahead: the caller reads it whole, and a failure is its own.
    if (n < size && !ready_.ends) return false;
    bytes = std::span<const uint8_t>(ready_.bytes.data() + (offset - ready_.at), n);
    return true;
}

void ReadAhead::Continue(const KernelRequests& requests, const OpenFile& file, int64_t end, size_t readSize,
                         bool ended) {
    expected_ = end;
    // The first read of a run costs nothing ahead: a program that reads one
    // piece (a header, a file type probe) gets only what it asked for.
    if (ended || streak_ == 0 || next_.OnItsWay() || next_.settled) return;
    if (ready_.settled && (ready_.ends || ready_.failure != NO_ERROR)) return;
    const int64_t from = ready_.settled ? ready_.at + int64_t(ready_.length) : end;
    if (int64_t(file.Position()) != from || from >= kPositionLimit) return;  // the daemon stands elsewhere
    const size_t chunk = size_t(std::min<int64_t>(int64_t(ChunkFor(readSize)), kPositionLimit - from));
    const size_t before = next_.bytes.capacity();
    if (before < chunk) {
        const int64_t more = int64_t(chunk - before);
        if (g_held.fetch_add(more) + more > kBudget) {
            g_held.fetch_sub(more);
            return;
        }
        next_.bytes.reserve(chunk);
        g_held.fetch_add(int64_t(next_.bytes.capacity()) - int64_t(before) - more);
    }
    next_.bytes.resize(chunk);
    next_.pending = requests.StartReadInOrder(file, next_.bytes.data(), chunk);
    if (!next_.pending) return;
    next_.at = from;
    next_.asked = chunk;
    next_.length = 0;
    next_.settled = next_.ends = false;
    next_.failure = NO_ERROR;
}

APIRET ReadAhead::Arrive(const KernelRequests& requests, OpenFile& file, Chunk& chunk) {
    size_t got = 0;
    const APIRET rc = requests.FinishReadInOrder(*chunk.pending, file, got);
    chunk.pending.reset();
    if (rc == ERROR_INTERRUPT) {
        Forget();
        return rc;
    }
    chunk.settled = true;
    chunk.length = got;
    chunk.failure = rc;
    chunk.ends = rc == NO_ERROR && got < chunk.asked;
    return NO_ERROR;
}

APIRET ReadAhead::Settle(const KernelRequests& requests, OpenFile& file) {
    return next_.OnItsWay() ? Arrive(requests, file, next_) : NO_ERROR;
}

APIRET ReadAhead::Stop(const KernelRequests& requests, OpenFile& file) {
    const APIRET rc = Settle(requests, file);
    Forget();
    return rc;
}

void ReadAhead::Forget() {
    for (Chunk* chunk : {&next_, &ready_}) {
        chunk->pending.reset();  // gives it up and waits for a copy in progress
        g_held.fetch_sub(int64_t(chunk->bytes.capacity()));
        std::vector<uint8_t>().swap(chunk->bytes);
        chunk->settled = chunk->ends = false;
        chunk->length = chunk->asked = 0;
        chunk->failure = NO_ERROR;
    }
}

}  // namespace os2::fsd
