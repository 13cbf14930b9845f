// The pipe on which the front end takes DosFSAttach calls of other
// processes ("\PIPE\FSD\FTP", see os2/internal/FsAttach.h). One listener
// thread serves one caller at a time; the platform lets only processes of
// the same user connect.
#pragma once
#include "os2/types.h"

#include <atomic>
#include <string>
#include <thread>

namespace os2 {
class FsdFrontEnd;
}

namespace os2::fsd {

class AttachPipe {
public:
    AttachPipe(FsdFrontEnd& frontEnd, const std::string& fsName);
    ~AttachPipe();
    // Starts the listener; 0, or the rc of the pipe's creation.
    APIRET Start();
    // Stops the listener and waits for it.
    void Stop();

private:
    void Listen();
    void Serve(unsigned long pipe);

    FsdFrontEnd& frontEnd_;
    const std::string pipeName_;
    std::atomic<bool> stopping_{false};  // set by Stop, read by the listener
    std::thread listener_;
};

}  // namespace os2::fsd
