// The write-behind of one open file for a program that writes it in large
// pieces (cp, dd): a write's bytes are copied into the handle's buffer and
// handed to the daemon as one sequence, and the program is answered at
// once, so that the daemon sends them on to the server while the program
// makes its next write, instead of the two taking turns.
//
// Bounds: one write on its way per handle and one staged behind it, each
// of at most kLargestWrite bytes; all handles of the process together hold
// at most kBudget (beyond it, writes go through as before and wait).
//
// Errors: a write the daemon failed (a server that broke off or is full, a
// daemon that went away) was already answered as written, so its failure
// stays with the handle and answers every later write, read, flush and
// close on it: a failed upload never looks like a saved file. A wait that
// is interrupted gives the rest of the write up and counts as failed.
//
// Not thread-safe: the handle's lock guards it (OpenHandles.h).
#pragma once
#include "KernelRequests.h"

#include "os2/errors.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace os2::fsd {

class WriteBehind {
public:
    static constexpr size_t kLargestWrite = size_t(1) << 20;
    static constexpr int64_t kBudget = int64_t(64) << 20;

    WriteBehind() = default;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind();  // gives up the write on its way and frees the buffers

    // Copies the bytes of a write into the staging buffer (while the one
    // before may still be on its way): false when they do not fit the
    // bounds, and the caller writes them itself once Settle has answered.
    bool Stage(const uint8_t* bytes, size_t size);
    // Hands the staged bytes to the daemon at the file's position; Settle
    // must have answered NO_ERROR first. False when the daemon is gone
    // (nothing was written: the caller writes them itself).
    bool StartStaged(const KernelRequests& requests, const OpenFile& file);
    // Forgets what Stage copied (a write that is not started).
    void DropStaged() { stagedSize_ = 0; }
    // Waits for the write on its way (the file's areas are the daemon's
    // again): NO_ERROR, or the failure of this or an earlier write.
    APIRET Settle(const KernelRequests& requests, OpenFile& file);
    // Settles and frees the buffers (a close); the failure as Settle's.
    APIRET Stop(const KernelRequests& requests, OpenFile& file);
    APIRET Failure() const { return failure_; }
    bool OnItsWay() const { return pending_ != nullptr; }

    // Bytes of write-behind buffers the whole process holds now.
    static int64_t BytesHeld();

private:
    // Grows `buffer` to hold `size` bytes within the budget.
    static bool Reserve(std::vector<uint8_t>& buffer, size_t size);
    void Free();

    std::vector<uint8_t> staged_, sending_;  // declared before pending_, which reads sending_
    size_t stagedSize_ = 0, sendingSize_ = 0;
    std::unique_ptr<PendingSequence> pending_;
    APIRET failure_ = NO_ERROR;
};

}  // namespace os2::fsd
