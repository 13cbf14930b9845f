#include "SysCalls.h"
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
