// The write-behind of one open file for a program that writes it in large
// pieces or on from where it stopped (cp, dd, cat): a write's bytes are
// copied into the handle's staging buffer and the program is answered at
// once. The staged run goes to the daemon as one sequence of records as
// soon as the one before it has been answered; writes that go on where the
// staged run ends join it meanwhile. So the daemon sends one run to the
// server while the program writes the next, instead of the two taking
// turns, and a run of small writes costs one sequence.
//
// Bounds: one run on its way per handle and one staged behind it, each of
// at most kLargestRun bytes; all handles of the process together hold at
// most kBudget (beyond it, writes go through as before and wait). A write
// waits only when the staged run is full (or the write does not go on from
// it) and the run on its way has not been answered.
//
// Errors: a run the daemon failed (a server that broke off or is full, a
// daemon that went away) was already answered as written, so its failure
// stays with the handle and answers every later write, read, flush and
// close on it: a failed upload never looks like a saved file. A wait that
// is interrupted gives the rest of the run up and counts as failed.
//
// Not thread-safe: the handle's lock guards it (OpenHandles.h).
#pragma once
#include "os2/fsd/KernelRequests.h"

#include "os2/errors.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace os2::fsd {

class WriteBehind {
public:
    static constexpr size_t kLargestRun = size_t(1) << 20;
    static constexpr int64_t kBudget = int64_t(64) << 20;

    WriteBehind() = default;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind();  // gives up the run on its way and frees the buffers

    // Copies a write at `offset` into the staged run: true when it starts
    // one (nothing staged) or goes on where the staged run ends and fits;
    // false when it does not fit the bounds (Kick first, then try again;
    // still false: the caller writes it itself).
    bool Stage(int64_t offset, const uint8_t* bytes, size_t size);
    bool Staged() const { return stagedSize_ > 0; }
    int64_t StagedAt() const { return stagedAt_; }
    // True while a run is on its way and the daemon has not answered it.
    bool Busy() const { return pending_ && !KernelRequests::Answered(*pending_); }
    // Waits for the run on its way (the file's areas are the daemon's
    // again): NO_ERROR, or the failure of this or an earlier run.
    APIRET Settle(const KernelRequests& requests, OpenFile& file);
    // Hands the staged run to the daemon at the file's position (the caller
    // has settled and seeked to StagedAt()). A daemon that is gone fails
    // the handle.
    void StartStaged(const KernelRequests& requests, const OpenFile& file);
    // The staged run cannot go (the seek to it failed): the handle fails.
    void Fail(APIRET rc) {
        if (failure_ == NO_ERROR) failure_ = rc;
    }
    // Frees the buffers (after the last Settle of a close).
    void Free();
    APIRET Failure() const { return failure_; }

    // Bytes of write-behind buffers the whole process holds now.
    static int64_t BytesHeld();

private:
    // Grows `buffer` to hold `size` bytes within the budget.
    static bool Reserve(std::vector<uint8_t>& buffer, size_t size);

    std::vector<uint8_t> staged_, sending_;  // declared before pending_, which reads sending_
    int64_t stagedAt_ = 0;
    size_t stagedSize_ = 0, sendingSize_ = 0;
    std::unique_ptr<PendingSequence> pending_;
    APIRET failure_ = NO_ERROR;
};

}  // namespace os2::fsd
