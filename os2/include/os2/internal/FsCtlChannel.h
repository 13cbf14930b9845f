// The kernel-driver side of the FTP file system's control channel. A front
// end (the FUSE file system, or a test) builds request records and hands
// them in with Transact; the daemon takes them with DosFSCtl 0x9001 and gives
// them back with 0x9002. Requests are served in any order and concurrently.
#pragma once
#include "os2/types.h"
#include "os2/dosfsctl.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace os2 {

// Results of FsCtlChannel::Transact.
enum class FsTransactResult { Answered, TimedOut, ShutDown };

// One request in flight: the record and the data buffer that the daemon
// reads and writes back. The data vector is resized to the full 65535 bytes
// while the daemon holds it and keeps that size in the answer.
// A caller that moves file bytes can spare the copies through `data`: the
// daemon then gets its data block from `in`, and the first `out.size()`
// bytes of the block it answers with go straight to `out` (data is left as
// it was).
struct FsRequest {
    uint8_t record[809] = {};
    std::vector<uint8_t> data;
    std::span<const uint8_t> in;
    std::span<uint8_t> out;
};

class FsCtlChannel {
public:
    // The channel of the driver with this route name ("FTP"), made on first use.
    static FsCtlChannel& ForRoute(const char* route);

    // Hands a request to the daemon and waits up to timeoutMs (0 = forever)
    // for its answer. The driver numbers requests itself: the info word
    // (offset 2) is overwritten with a transaction id. On a time-out the
    // request is abandoned; a late answer from the daemon gets 0xEF03.
    FsTransactResult Transact(FsRequest& request, uint32_t timeoutMs);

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

    // Daemon side, used by DosFSCtl.
    APIRET Register(PULONG pid);
    APIRET GetRequest(FSREQUESTPAIR& pair);
    APIRET RequestDone(const FSREQUESTPAIR& pair);

    struct State;

private:
    FsCtlChannel();
    std::shared_ptr<State> state_;
};

}  // namespace os2
