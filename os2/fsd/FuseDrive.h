// One attached drive served as a mounted FUSE file system: the session,
// its worker threads and the state the file-system operations share.
// Threads: Mount starts kWorkers threads that read the kernel's requests
// and serve each by sending request records to the daemon; Unmount stops
// them (from any other thread) before it unmounts.
//
// The end of a drive takes a bounded time: the files still open are written
// back while the drive still serves, so that the programs holding them can
// close them normally (for up to the close grace); meanwhile no new path is
// served. Requests still running then get the request grace and are given
// up (interrupted) after it.
#pragma once
#include "os2/fsd/KernelRequests.h"
#include "os2/fsd/NodeTable.h"
#include "os2/fsd/OpenHandles.h"
#include "os2/fsd/RequestInterrupt.h"

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

struct fuse_session;

namespace os2::fsd {

class FuseDrive {
public:
    // letter 'A'..'Z'; meta: a META drive, whose top-level names are hosts.
    FuseDrive(char letter, FsCtlChannel& channel, const DriveHandles& handles, bool meta);
    ~FuseDrive();
    FuseDrive(const FuseDrive&) = delete;
    FuseDrive& operator=(const FuseDrive&) = delete;

    // Mounts the drive at mountPoint (an empty folder) and starts serving.
    // Answers 0, or an errno with a message in `error`.
    int Mount(const std::string& mountPoint, std::string& error);
    // Writes the open files back, waits up to the close grace for their
    // programs to close them, stops serving (giving up the requests that
    // still run after the request grace), closes what is left with the
    // daemon and unmounts lazily: programs that still hold files of the
    // drive get ENOTCONN from then on.
    void Unmount();
    void SetGraces(int closeGraceMs, int requestGraceMs) {
        closeGraceMs_ = closeGraceMs;
        requestGraceMs_ = requestGraceMs;
    }
    static constexpr int kCloseGraceMs = 5000, kRequestGraceMs = 10000;
    // True once Unmount began: paths are no longer served.
    bool Ending() const { return ending_.load(); }
    InterruptSet& Interrupts() { return interrupts_; }

    char Letter() const { return letter_; }
    // When the drive was attached: the time of the directories no listing dates.
    time_t AttachTime() const { return attachTime_; }
    bool IsMeta() const { return meta_; }
    const KernelRequests& Requests() const { return requests_; }
    NodeTable& Nodes() { return nodes_; }
    OpenHandles& Handles() { return handles_; }
    fuse_session* Session() const { return session_; }

    static constexpr int kWorkers = 8;

private:
    void ServeRequests();

    const char letter_;
    const bool meta_;
    const time_t attachTime_ = time(nullptr);
    KernelRequests requests_;
    NodeTable nodes_;
    OpenHandles handles_;
    InterruptSet interrupts_;
    std::atomic<bool> ending_{false};
    int closeGraceMs_ = kCloseGraceMs, requestGraceMs_ = kRequestGraceMs;
    fuse_session* session_ = nullptr;
    int wake_ = -1;  // eventfd, readable once the workers are to stop
    std::vector<std::thread> workers_;
};

}  // namespace os2::fsd
