#include "ShareLocks.h"
#include "os2/errors.h"
#include <fcntl.h>

namespace os2::fs {
namespace {

// Marker bytes, far past the 2 GB that a handle can address.
constexpr off_t kMarkerBase = 0x7FFFFFFF00000000LL;
enum Marker { kAccessRead, kAccessWrite, kDenyRead, kDenyWrite };

int Lock(int fd, short type, Marker m) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + m;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}

// True when a handle other than `fd` holds marker m.
bool HeldByOther(int fd, Marker m) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + m;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace

APIRET TakeShareLocks(int fd, const ShareMode& mode) {
    const bool want[4] = {mode.read, mode.write, mode.denyRead, mode.denyWrite};
    for (int m = 0; m < 4; ++m) {
        if (!want[m]) continue;
        if (Lock(fd, F_RDLCK, static_cast<Marker>(m)) != 0) {
            // Not a readable description, or a file system without locks:
            // nothing to enforce with.
            for (int k = 0; k < m; ++k) Lock(fd, F_UNLCK, static_cast<Marker>(k));
            return NO_ERROR;
        }
    }
    bool clash = (mode.read && HeldByOther(fd, kDenyRead)) || (mode.write && HeldByOther(fd, kDenyWrite)) ||
                 (mode.denyRead && HeldByOther(fd, kAccessRead)) ||
                 (mode.denyWrite && HeldByOther(fd, kAccessWrite));
    if (!clash) return NO_ERROR;
    for (int m = 0; m < 4; ++m)
        if (want[m]) Lock(fd, F_UNLCK, static_cast<Marker>(m));
    return ERROR_SHARING_VIOLATION;
}

bool HeldAgainstWrite(int fd) { return HeldByOther(fd, kDenyWrite); }

}  // namespace os2::fs
