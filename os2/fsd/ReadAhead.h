// The read-ahead of one open file for a program that reads it on from
// where it stopped (cat, cp): while one answer goes to the kernel, the
// daemon already receives the next chunk into a second buffer, so that
// its work (the FTP stream, its pages, the copy into our buffer) and ours
// (the copy to the program) overlap instead of taking turns.
//
// Bounds: a read-ahead starts only at a program's second read in a row, a
// seek or any other request on the handle waits for the chunk on its way
// and forgets it, and one handle holds at most two chunks of at most
// kLargestChunk bytes; all handles of the process together hold at most
// kBudget (beyond it, files are read without read-ahead). So a program
// that stops early pays for at most two chunks it did not ask for, and one
// that jumps about for none.
//
// Not thread-safe: the handle's lock guards it (OpenHandles.h).
#pragma once
#include "os2/fsd/KernelRequests.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace os2::fsd {

class ReadAhead {
public:
    static constexpr size_t kLargestChunk = size_t(1) << 20;
    static constexpr int64_t kBudget = int64_t(64) << 20;

    ReadAhead() = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead();  // gives up the chunk on its way

    // A read at `offset` comes: true when it goes on where the last one
    // ended (the read-ahead may serve it), false when the program moved.
    bool NoteRead(int64_t offset);

    // The bytes [offset, offset + size) from the chunk in hand or the one
    // on its way (waited for, with the current thread's interrupt): true
    // with `bytes` (short only at the end of the file) or with `rc`
    // ERROR_INTERRUPT; false when it does not hold them all (also when the
    // daemon failed to read them ahead) and the caller reads itself.
    bool Take(const KernelRequests& requests, OpenFile& file, int64_t offset, size_t size,
              std::span<const uint8_t>& bytes, APIRET& rc);

    // A read answered up to `end`, where `ended` tells that it met the end
    // of the file: from the second read in a row on, the next chunk is
    // handed to the daemon now, at its position in `file`.
    void Continue(const KernelRequests& requests, const OpenFile& file, int64_t end, size_t readSize, bool ended);

    // Waits for the chunk on its way (the file's areas are then the
    // daemon's again): keeps what it holds for later reads. NO_ERROR, or
    // ERROR_INTERRUPT when the wait was interrupted (everything forgotten).
    APIRET Settle(const KernelRequests& requests, OpenFile& file);
    // Settles and forgets everything (before a write, a seek, a close).
    APIRET Stop(const KernelRequests& requests, OpenFile& file);

    // Bytes of read-ahead buffers the whole process holds now.
    static int64_t BytesHeld();

private:
    struct Chunk {
        std::vector<uint8_t> bytes;  // its buffer (declared before `pending`, which writes into it)
        std::unique_ptr<PendingSequence> pending;  // on its way: not yet waited for
        int64_t at = 0;        // file offset of bytes[0]
        size_t asked = 0;      // bytes asked of the daemon
        size_t length = 0;     // bytes received (once settled)
        bool settled = false;  // received: length, ends and failure hold
        bool ends = false;     // the file ends at at + length
        APIRET failure = 0;    // the daemon failed after `length` bytes

        bool OnItsWay() const { return pending != nullptr; }
        bool Holds(int64_t offset) const { return settled && at <= offset && offset <= at + int64_t(length); }
    };

    // Waits for `chunk` to arrive: NO_ERROR, or ERROR_INTERRUPT (chunk forgotten).
    APIRET Arrive(const KernelRequests& requests, OpenFile& file, Chunk& chunk);
    // Forgets both chunks and gives their buffers back.
    void Forget();
    // The chunk size for reads of `readSize` bytes: a multiple of it, so
    // that reads of one size never straddle two chunks.
    static size_t ChunkFor(size_t readSize);

    Chunk ready_, next_;  // the chunk the reads are served from, the one behind it
    int64_t expected_ = -1;  // where the next read starts when the program reads on
    unsigned streak_ = 0;    // reads in a row that went on where the last ended
};

}  // namespace os2::fsd
