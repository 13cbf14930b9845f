/*
 * Wraps system calls so that callers need not handle interruptions or short transfers themselves.
 * The read and write loops advance through the buffer until the length is met or the kernel stops
 * them, and leave errno for the caller on -1. GetXattrAt issues its call by number and remembers
 * when the kernel lacks it.
 */
#include "os2/fs/SysCalls.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace os2::fs {

int OpenRetry(const char* path, int flags, mode_t mode) {
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t ReadFull(int fd, void* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        // An error after some bytes returns their count, and -1 is kept for a read that got
        // nothing.
        if (n < 0) return done ? static_cast<ssize_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int WriteFull(int fd, const void* buffer, size_t length, size_t* written) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno and would loop forever if repeated, so it
            // is turned into an error the caller can report.
            if (n == 0) errno = ENOSPC;
            if (written) *written = done;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    if (written) *written = done;
    return 0;
}

int CloseFd(int fd) {
    // Linux frees the descriptor even when close reports EINTR: no retry.
    return ::close(fd);
}

}  // namespace os2::fs

#include <atomic>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace os2::fs {

ssize_t GetXattrAt(int dirFd, const char* name, const char* attr, void* value, size_t size) {
    // The call is new (Linux 6.13); its number is the same on every architecture.
    constexpr long kGetXattrAt = 464;
    // Shared by all threads, so after one ENOSYS later calls skip the kernel. Relaxed order is
    // enough: a thread that sees the flag late just makes one more failing call.
    static std::atomic<bool> missing{false};
    if (missing.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    // The kernel takes the buffer through this 16-byte block; the pointer is widened to 64 bits so
    // that the layout is the same on 32-bit systems.
    struct {
        uint64_t value;
        uint32_t size, flags;
    } args{reinterpret_cast<uintptr_t>(value), uint32_t(size), 0};
    long rc = ::syscall(kGetXattrAt, dirFd, name, AT_SYMLINK_NOFOLLOW, attr, &args, sizeof args);
    if (rc < 0 && errno == ENOSYS) missing = true;
    return rc;
}

}  // namespace os2::fs
