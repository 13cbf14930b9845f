// System calls of the file part, retried on EINTR and looped on short
// transfers. Each returns what the system call returns (-1 with errno).
#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace os2::fs {

int OpenRetry(const char* path, int flags, mode_t mode = 0);
// Reads until `length` bytes or end of file.
ssize_t ReadFull(int fd, void* buffer, size_t length);
// Writes all `length` bytes unless an error stops it; *written gets what
// reached the file either way.
int WriteFull(int fd, const void* buffer, size_t length, size_t* written);
int CloseFd(int fd);
// An extended attribute of the entry `name` of the open folder dirFd, not
// following a final link (getxattrat). Kernels without the call answer -1
// with ENOSYS, and the caller then reads it by path.
ssize_t GetXattrAt(int dirFd, const char* name, const char* attr, void* value, size_t size);

// An owned descriptor, closed by its destructor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.Release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) Reset(o.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1) {
        if (fd_ >= 0) CloseFd(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

}  // namespace os2::fs
