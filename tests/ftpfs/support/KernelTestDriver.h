// The test side of the kernel driver: builds request records, hands them to
// the daemon through the FTP control channel and gives back the answers.
// Start the daemon's request loop (RunningDaemon) before sending.
#pragma once
#include "ftpfs/requests/RequestLoop.h"
#include "ftpfs/requests/RequestRecord.h"
#include "os2/internal/FsCtlChannel.h"

#include <optional>
#include <thread>

namespace ftptest {

// One answered request: the record as the daemon gave it back and the data buffer.
struct Answer {
    skiffd::RequestRecord record;
    std::vector<uint8_t> data;
    uint16_t rc() const { return record.ReturnCode(); }
};

class KernelTestDriver {
public:
    KernelTestDriver();
    // A record with the request number and the function code set.
    skiffd::RequestRecord Make(uint8_t function);
    // Sends the record (and data bytes) and waits up to timeoutMs for the answer.
    std::optional<Answer> Send(const skiffd::RequestRecord& record, std::vector<uint8_t> data = {},
                               uint32_t timeoutMs = 30000);

private:
    os2::FsCtlChannel& channel_;
    uint16_t next_ = 1;
};

// A request loop on its own thread, registered with the channel; the
// destructor shuts the channel down and waits for the loop to end.
class RunningDaemon {
public:
    explicit RunningDaemon(size_t maxWorkers = 64);
    ~RunningDaemon();
    skiffd::RequestLoop& Loop() { return loop_; }
    // The loop's result once it ended (after the destructor's shut-down).
    int exitCode() const { return exitCode_; }
    // Waits until the loop has ended by itself; false on time-out.
    bool WaitEnded(uint32_t timeoutMs);

private:
    skiffd::RequestLoop loop_;
    std::thread thread_;
    std::atomic<bool> ended_{false};
    int exitCode_ = -1;
};

}  // namespace ftptest
