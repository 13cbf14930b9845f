/*
 * Runs a request loop on a thread of the test process and exchanges records with it over the
 * channel both sides look up by the route "FTP". A record from Make goes into Send, which returns
 * the answer out of the same request object. Create the RunningDaemon before sending, as its
 * constructor resets the channel.
 */
#include "tests/ftpfs/support/KernelTestDriver.h"

#include <chrono>

namespace ftptest {

KernelTestDriver::KernelTestDriver() : channel_(os2::FsCtlChannel::ForRoute("FTP")) {}

skiffd::RequestRecord KernelTestDriver::Make(uint8_t function) {
    skiffd::RequestRecord r;
    // Counts from 1 in each driver and wraps from 65535 to 0.
    r.SetU16(skiffd::rec::RequestNumber, next_++);
    r.SetU8(skiffd::rec::Function, function);
    return r;
}

std::optional<Answer> KernelTestDriver::Send(const skiffd::RequestRecord& record, std::vector<uint8_t> data,
                                             uint32_t timeoutMs) {
    os2::FsRequest request;
    std::memcpy(request.record, record.data(), skiffd::kRecordSize);
    request.data = std::move(data);
    if (channel_.Transact(request, timeoutMs) != os2::FsTransactResult::Answered) return std::nullopt;
    return Answer{skiffd::RequestRecord(request.record), std::move(request.data)};
}

RunningDaemon::RunningDaemon(size_t maxWorkers) : loop_(maxWorkers) {
    auto& channel = os2::FsCtlChannel::ForRoute("FTP");
    channel.Reset();
    thread_ = std::thread([this] {
        int rc = loop_.Register();
        if (rc == 0) rc = loop_.Run();
        // Stored before ended_, so a thread that sees ended_ true can read the result.
        exitCode_ = rc;
        ended_ = true;
    });
    channel.WaitForDaemon(30000);
}

RunningDaemon::~RunningDaemon() {
    // Must precede the join, which waits for the loop's thread to finish.
    os2::FsCtlChannel::ForRoute("FTP").ShutDown();
    thread_.join();
}

bool RunningDaemon::WaitEnded(uint32_t timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ended_) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace ftptest
