// The pipe on which the front end takes DosFSAttach calls of other
// processes ("\PIPE\FSD\FTP", see os2/internal/FsAttach.h). The platform
// lets only processes of the same user connect. Up to kInstances callers
// are served at once, each on a thread of its own; a caller that sends no
// whole request within kRequestWaitMs is dropped, so that one caller that
// connects and says nothing can neither lock the others out nor hold up
// the daemon's end.
#pragma once
#include "os2/types.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace os2 {
class FsdFrontEnd;
}

namespace os2::fsd {

class AttachPipe {
public:
    static constexpr int kInstances = 4;
    static constexpr ULONG kRequestWaitMs = 5000;

    AttachPipe(FsdFrontEnd& frontEnd, const std::string& fsName);
    ~AttachPipe();
    // Starts the listener; 0, or the rc of the pipe's creation.
    APIRET Start();
    // Stops the listener and the callers' threads and waits for them (a
    // caller's attach or detach in progress is finished first).
    void Stop();

private:
    // Serves callers, the pipe instance `first` first.
    void Listen(unsigned long first);
    void Serve(unsigned long pipe);
    // Reads one request within kRequestWaitMs: its size, or 0 (dropped).
    ULONG ReadRequest(unsigned long pipe, std::vector<uint8_t>& request);

    FsdFrontEnd& frontEnd_;
    const std::string pipeName_;
    std::atomic<bool> stopping_{false};  // set by Stop, read by every thread
    std::thread listener_;
    struct Caller {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;  // set by the thread as it ends
    };
    std::mutex callersMutex_;  // guards callers_
    std::vector<Caller> callers_;
};

}  // namespace os2::fsd
