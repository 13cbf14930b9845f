// The kernel-driver side of the FTP file system's control channel. A front
// end (the FUSE file system, or a test) builds request records and hands
// them in with Transact; the daemon takes them with DosFSCtl 0x9001 and gives
// them back with 0x9002. Requests are served in any order and concurrently,
// but for the members of one sequence (TransactInOrder).
#pragma once
#include "os2/types.h"
#include "os2/dosfsctl.h"
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace os2 {

class FsCtlChannel;
// A sequence handed in with StartInOrder, answered while its caller does
// other work (FsCtlChannel::WaitInOrder).
struct FsSequence;
using FsSequenceRef = std::shared_ptr<FsSequence>;

// Results of FsCtlChannel::Transact.
enum class FsTransactResult { Answered, TimedOut, ShutDown, Interrupted };

// Lets another thread give up the requests of a caller (its system call
// was interrupted): Interrupt() makes the caller's Transact answer
// Interrupted at once, and every later one too, and tells the daemon,
// which stops serving a request it has taken (FsCtlChannel::SetCancelHook).
class FsInterrupt {
public:
    FsInterrupt() = default;
    FsInterrupt(const FsInterrupt&) = delete;
    FsInterrupt& operator=(const FsInterrupt&) = delete;
    // From any thread, as often as need be.
    void Interrupt();
    bool Interrupted() const;

private:
    friend class FsCtlChannel;
    mutable std::mutex mutex_;  // guards the fields below
    bool interrupted_ = false;
    FsCtlChannel* channel_ = nullptr;  // the channel of the request in flight
    uint32_t id_ = 0;
};

// One request in flight: the record and the data buffer that the daemon
// reads and writes back. The answer copies the first `answerSize` bytes of
// the daemon's block back into data (the bytes the request's answer uses;
// none for a request whose answer is all in its record), so data has that
// size after it.
// A caller that moves file bytes can spare the copies through `data`: the
// daemon then gets its data block from `in`, and the first `out.size()`
// bytes of the block it answers with go straight to `out` (data is left as
// it was).
struct FsRequest {
    uint8_t record[809] = {};
    std::vector<uint8_t> data;
    std::span<const uint8_t> in;
    std::span<uint8_t> out;
    size_t answerSize = FS_REQUEST_DATA_SIZE;
};

class FsCtlChannel {
public:
    // The channel of the driver with this route name ("FTP"), made on first use.
    static FsCtlChannel& ForRoute(const char* route);

    // Hands a request to the daemon and waits up to timeoutMs (0 = forever)
    // for its answer. The driver numbers requests itself: the info word
    // (offset 2) is overwritten with a transaction id. On a time-out or an
    // interrupt the request is abandoned (the daemon is told when it has
    // taken it); a late answer from the daemon gets 0xEF03.
    FsTransactResult Transact(FsRequest& request, uint32_t timeoutMs, FsInterrupt* interrupt = nullptr);
    // Hands several requests in as one sequence (requests on one open file
    // that must be served in their order) and waits for them as Transact
    // does for one. The daemon gets each only after the one before it was
    // answered; the thread that answered one takes the next without a wake
    // in between. A member answered with a return code other than 0 (the
    // word at offset 6) ends the sequence. `answered` counts the members
    // answered; Answered means that no more will be.
    FsTransactResult TransactInOrder(std::span<FsRequest* const> requests, size_t& answered, uint32_t timeoutMs,
                                     FsInterrupt* interrupt = nullptr);
    // TransactInOrder in two halves, so that the daemon serves a sequence
    // while its caller does something else (a read-ahead). StartInOrder
    // hands the requests in and returns at once (nullptr when the channel
    // was shut down); the requests and their buffers must live until
    // WaitInOrder has returned, which must be called exactly once: it waits
    // as TransactInOrder does, the interrupt counting from this call on.
    FsSequenceRef StartInOrder(std::span<FsRequest* const> requests);
    FsTransactResult WaitInOrder(FsSequence& sequence, size_t& answered, uint32_t timeoutMs,
                                 FsInterrupt* interrupt = nullptr);
    // Gives a started sequence up, as an interrupt would: its members not
    // yet answered are not served (the daemon is told of the one it
    // serves), and WaitInOrder answers at once.
    void GiveUp(const FsSequence& sequence);
    // True once a started sequence is over (WaitInOrder would not wait).
    static bool IsAnswered(const FsSequence& sequence);

    // Process id given to a registered daemon (0 while none registered).
    uint32_t RegisteredPid() const;
    // Waits until a daemon has registered (true) or the time ran out.
    bool WaitForDaemon(uint32_t timeoutMs) const;
    // Requests handed in that no daemon thread has taken yet.
    size_t QueuedCount() const;

    // Ends the channel: waiting daemons get 95 from 0x9001, waiting front
    // ends get ShutDown. Reset() reopens it (for the next test).
    void ShutDown();
    void Reset();

    // Daemon side: called with the transaction id (the record's info word)
    // of a request that the daemon has taken and its caller gave up.
    // Called on the abandoning thread, with no lock of the channel held.
    void SetCancelHook(std::function<void(uint32_t id)> hook);

    // Daemon side, used by DosFSCtl.
    APIRET Register(PULONG pid);
    APIRET GetRequest(FSREQUESTPAIR& pair);
    APIRET RequestDone(const FSREQUESTPAIR& pair);

    struct State;

private:
    friend class FsInterrupt;
    FsCtlChannel();
    // Gives up the transaction whose first member has this id: wakes its
    // caller, tells the daemon.
    void Abandon(uint32_t key);
    std::shared_ptr<State> state_;
};

}  // namespace os2
