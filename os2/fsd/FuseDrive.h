// One attached drive served as a mounted FUSE file system: the session,
// its worker threads and the state the file-system operations share.
// Threads: Mount starts kWorkers threads that read the kernel's requests
// and serve each by sending request records to the daemon; Unmount stops
// them (from any other thread) before it unmounts.
#pragma once
#include "KernelRequests.h"
#include "NodeTable.h"
#include "OpenHandles.h"

#include <atomic>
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
    // Stops serving, closes the files still open with the daemon (their
    // changes are written back), and unmounts lazily: programs that still
    // hold files of the drive get ENOTCONN from then on.
    void Unmount();

    char Letter() const { return letter_; }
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
    KernelRequests requests_;
    NodeTable nodes_;
    OpenHandles handles_;
    fuse_session* session_ = nullptr;
    int wake_ = -1;  // eventfd, readable once the workers are to stop
    std::vector<std::thread> workers_;
};

}  // namespace os2::fsd
