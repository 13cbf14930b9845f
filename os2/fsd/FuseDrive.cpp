#include "os2/fsd/FuseDrive.h"

#include "os2/fsd/FileIo.h"
#include "os2/fsd/FuseOperations.h"

#include <fuse_lowlevel.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace os2::fsd {

FuseDrive::FuseDrive(char letter, FsCtlChannel& channel, const DriveHandles& handles, bool meta)
    : letter_(letter), meta_(meta), requests_(channel, handles) {}

FuseDrive::~FuseDrive() { Unmount(); }

int FuseDrive::Mount(const std::string& mountPoint, std::string& error) {
    if (session_) return EBUSY;
    std::string options = std::string("fsname=skiffd:") + letter_ + ",subtype=skiffd,default_permissions";
    const char* argv[] = {"skiffd", "-o", options.c_str(), nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
    session_ = fuse_session_new(&args, &DriveOperations(), sizeof(fuse_lowlevel_ops), this);
    fuse_opt_free_args(&args);
    if (!session_) {
        error = "cannot make a FUSE session";
        return EIO;
    }
    if (fuse_session_mount(session_, mountPoint.c_str()) != 0) {
        fuse_session_destroy(session_);
        session_ = nullptr;
        error = "cannot mount at " + mountPoint + " (is /dev/fuse there, and fusermount3?)";
        return EIO;
    }
    // The workers wait in epoll for the device or the stop signal, so the
    // device is read without blocking.
    int fd = fuse_session_fd(session_);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { ServeRequests(); });
    return 0;
}

void FuseDrive::ServeRequests() {
    int poller = epoll_create1(EPOLL_CLOEXEC);
    epoll_event device{};
    device.events = EPOLLIN | EPOLLEXCLUSIVE;  // one worker per request
    device.data.u32 = 0;
    epoll_ctl(poller, EPOLL_CTL_ADD, fuse_session_fd(session_), &device);
    epoll_event stop{};
    stop.events = EPOLLIN;  // every worker sees the stop signal
    stop.data.u32 = 1;
    epoll_ctl(poller, EPOLL_CTL_ADD, wake_, &stop);
    fuse_buf buffer{};
    while (!fuse_session_exited(session_)) {
        epoll_event events[2];
        int n = epoll_wait(poller, events, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bool stopping = false;
        for (int i = 0; i < n; ++i) stopping |= events[i].data.u32 == 1;
        if (stopping) break;
        int got = fuse_session_receive_buf(session_, &buffer);
        if (got == -EAGAIN || got == -EINTR) continue;
        if (got <= 0) break;  // unmounted (0) or a broken device
        fuse_session_process_buf(session_, &buffer);
    }
    std::free(buffer.mem);
    close(poller);
}

void FuseDrive::Unmount() {
    if (!session_) return;
    ending_.store(true);
    // While the drive still serves: what is open is written back, and its
    // programs may close it normally for a while.
    for (auto& handle : handles_.Files()) {
        std::lock_guard lock(handle->lock);
        SettleWrites(*this, *handle);
        handle->behind.Free();
        StopReadAhead(*this, *handle);
        if (handle->open && handle->Writable()) requests_.Commit(handle->file);
    }
    handles_.WaitForNoFiles(closeGraceMs_);
    uint64_t one = 1;
    if (write(wake_, &one, sizeof one) != sizeof one) fuse_session_exit(session_);
    if (!interrupts_.WaitIdle(requestGraceMs_)) interrupts_.InterruptAll();
    for (auto& worker : workers_) worker.join();
    workers_.clear();
    // Nobody serves the drive any more: give the daemon back what the
    // kernel still held open, so that written data reaches the server.
    for (auto& handle : handles_.TakeAll()) {
        std::lock_guard lock(handle->lock);
        SettleWrites(*this, *handle);
        handle->behind.Free();
        StopReadAhead(*this, *handle);
        if (handle->open) requests_.Close(handle->file);
        handle->open = false;
    }
    // Closing the device ends the kernel's connection; the mount goes lazily.
    fuse_session_unmount(session_);
    fuse_session_destroy(session_);
    session_ = nullptr;
    close(wake_);
    wake_ = -1;
}

}  // namespace os2::fsd
