/*
 * Lets programs write to the parallel ports through a Linux file. RegisterPortDevices installs
 * OpenPort for the three names; OpenPort finds the number with PortNumber and the file with
 * PortPath, opens it and registers a PortDevice that owns the descriptor. Writes on that object go
 * through WriteWithoutSigpipe, which turns a vanished reader into an error code instead of a
 * signal.
 */
#include "os2/fs/PortDevice.h"
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/SysCalls.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/FileObject.h"
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2::fs {

namespace {

// Writes with SIGPIPE held back in the calling thread, so that a reader
// that left gives EPIPE; a SIGPIPE this raised is taken before the mask
// goes back.
ssize_t WriteWithoutSigpipe(int fd, const void* data, size_t length) {
    sigset_t pipeOnly, old;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    // A SIGPIPE that was pending before the write belongs to someone else and must stay pending,
    // so this is noted before anything is written.
    bool wasPending = sigismember(&pendingBefore, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    ssize_t n;
    do n = ::write(fd, data, length);
    while (n < 0 && errno == EINTR);
    // Saved because sigtimedwait below can change errno, and the caller decides its return code by
    // it.
    int err = errno;
    if (n < 0 && err == EPIPE && !wasPending) {
        // A zero timeout only collects a signal that is already pending and does not wait for one.
        timespec none{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &none) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return n;
}

class PortDevice : public FileObject {
public:
    explicit PortDevice(UniqueFd fd) : fd_(std::move(fd)) {}
    APIRET Read(void*, ULONG, ULONG* actual) override {
        if (actual) *actual = 0;
        return ERROR_ACCESS_DENIED;
    }
    APIRET Write(const void* buffer, ULONG length, ULONG* actual) override {
        if (!actual || (length && !buffer)) return ERROR_INVALID_PARAMETER;
        *actual = 0;
        const char* p = static_cast<const char*>(buffer);
        // write may accept only part of the data, so the loop goes on from the bytes already sent.
        // On an error *actual still tells how many got through.
        while (*actual < length) {
            ssize_t n = WriteWithoutSigpipe(fd_.Get(), p + *actual, length - *actual);
            if (n < 0) return errno == EPIPE ? ERROR_BROKEN_PIPE : ErrnoToApiret(errno);
            // Without this a write that accepts nothing would repeat forever.
            if (n == 0) return ERROR_WRITE_FAULT;
            *actual += ULONG(n);
        }
        return NO_ERROR;
    }
    int Fd() const override { return fd_.Get(); }

private:
    UniqueFd fd_;
};

APIRET OpenPort(const std::string& name, ULONG openFlags, ULONG openMode, HFILE* handle, ULONG* action) {
    int port = PortNumber(name);
    // A name that is not exactly a port, such as "LPT1.TXT", is passed on unchanged to another
    // opener.
    if (!port) return FindDeviceOpener("")(name, openFlags, openMode, handle, action);
    if ((openMode & 3) == OPEN_ACCESS_READONLY) return ERROR_ACCESS_DENIED;
    // A port counts as already existing, so a request to fail in that case must fail.
    if ((openFlags & 0x0F) == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    // Non-blocking for the open only: a FIFO without a reader fails at once
    // (ENXIO) instead of waiting for one.
    std::string path = PortPath(port);
    int fd;
    // Without O_CREAT a missing file is an error and is not made; O_APPEND keeps what an existing
    // file has already collected.
    do fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToApiret(errno);
    // From here on the early returns close the descriptor.
    UniqueFd owned(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    int flags = ::fcntl(fd, F_GETFL);
    // Back to blocking, so that later writes wait for a slow reader instead of failing with
    // EAGAIN.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return ErrnoToApiret(errno);
    *handle = RegisterFileObject(std::make_shared<PortDevice>(std::move(owned)));
    if (action) *action = FILE_EXISTED;
    return NO_ERROR;
}

}  // namespace

// "lpt2:" gives 2; "LPT4" and "LPT10" give 0.
int PortNumber(const std::string& name) {
    std::string n = name;
    if (!n.empty() && n.back() == ':') n.pop_back();
    if (n.size() != 4) return 0;
    if (std::toupper(static_cast<unsigned char>(n[0])) != 'L' || std::toupper(static_cast<unsigned char>(n[1])) != 'P' ||
        std::toupper(static_cast<unsigned char>(n[2])) != 'T')
        return 0;
    return n[3] >= '1' && n[3] <= '3' ? n[3] - '0' : 0;
}

std::string PortPath(int port) {
    std::string variable = "TW_LPT" + std::to_string(port);
    const char* set = std::getenv(variable.c_str());
    if (set && *set) return set;
    // Linux counts its printer devices from 0, so port 1 is /dev/lp0.
    return "/dev/lp" + std::to_string(port - 1);
}

void RegisterPortDevices() {
    for (const char* prefix : {"LPT1", "LPT2", "LPT3"}) RegisterDeviceOpener(prefix, OpenPort);
}

}  // namespace os2::fs
