// A monitor of the daemon's pipe for the tests: connects to a pipe name,
// sends requests and reads messages with a deadline.
#pragma once
#include "ftpfs/protocol/IpcProtocol.h"
#include "os2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ftptest {

class PipeMonitor {
public:
    explicit PipeMonitor(const char* pipe) : pipe_(pipe) {}
    PipeMonitor(const PipeMonitor&) = delete;
    PipeMonitor& operator=(const PipeMonitor&) = delete;
    void Close() {
        if (h_) DosClose(h_);
        h_ = 0;
    }
    bool Open(std::chrono::milliseconds within = std::chrono::seconds(20)) {
        auto end = std::chrono::steady_clock::now() + within;
        ULONG action = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (DosOpen(pipe_, &h_, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == NO_ERROR)
                return true;
            DosWaitNPipe(pipe_, 200);
        }
        return false;
    }
    ~PipeMonitor() {
        if (h_) DosClose(h_);
    }
    void Send(const std::string& m) {
        ULONG n = 0;
        ASSERT_EQ(DosWrite(h_, m.data(), ULONG(m.size()), &n), NO_ERROR);
    }
    // The next message, or nullopt when none came in time or the pipe broke.
    std::optional<std::string> Next(std::chrono::milliseconds within = std::chrono::seconds(20)) {
        auto end = std::chrono::steady_clock::now() + within;
        for (;;) {
            AVAILDATA avail{};
            ULONG state = 0, got = 0;
            char peek[1];
            if (DosPeekNPipe(h_, peek, 0, &got, &avail, &state) != NO_ERROR) return std::nullopt;
            if (avail.cbpipe > 0 || state != NP_STATE_CONNECTED) break;
            if (std::chrono::steady_clock::now() >= end) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::string m(2048, '\0');
        ULONG n = 0;
        if (DosRead(h_, m.data(), ULONG(m.size()), &n) != NO_ERROR || n == 0) return std::nullopt;
        m.resize(n);
        return m;
    }
    // Reads up to the end message of the request number.
    std::vector<std::string> Answer(int32_t number) {
        std::vector<std::string> all;
        while (auto m = Next()) {
            all.push_back(*m);
            if (*m == skiffd::EncodeReqEnd(number)) break;
        }
        return all;
    }

private:
    const char* pipe_;
    HFILE h_ = 0;
};

}  // namespace ftptest
