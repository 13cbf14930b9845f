#include "os2/fs/ShareLocks.h"
#include "os2/errors.h"
#include <fcntl.h>

namespace os2::fs {
namespace {

// Marker bytes, far past the 2 GB that a handle can address.
constexpr off_t kMarkerBase = 0x7FFFFFFF00000000LL;
enum Marker { kAccessRead, kAccessWrite, kDenyRead, kDenyWrite };

// Locks (or unlocks) the markers first..last in one call.
int Lock(int fd, short type, int first, int last) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + first;
    fl.l_len = last - first + 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}

// True when a handle other than `fd` holds one of the markers first..last.
bool HeldByOther(int fd, int first, int last) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kMarkerBase + first;
    fl.l_len = last - first + 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// Calls f(first, last) for each run of set flags, so that neighbouring
// markers take one lock call.
template <class F> bool EachRun(const bool (&set)[4], F f) {
    for (int m = 0; m < 4;) {
        if (!set[m]) {
            ++m;
            continue;
        }
        int last = m;
        while (last + 1 < 4 && set[last + 1]) ++last;
        if (!f(m, last)) return false;
        m = last + 1;
    }
    return true;
}

}  // namespace

APIRET TakeShareLocks(int fd, const ShareMode& mode) {
    const bool want[4] = {mode.read, mode.write, mode.denyRead, mode.denyWrite};
    // Not a readable description, or a file system without locks: nothing
    // to enforce with.
    if (!EachRun(want, [fd](int first, int last) { return Lock(fd, F_RDLCK, first, last) == 0; })) {
        Lock(fd, F_UNLCK, 0, 3);
        return NO_ERROR;
    }
    // The markers that clash with this handle's: deny markers of others for
    // the access it has, access markers of others for what it denies.
    const bool check[4] = {mode.denyRead, mode.denyWrite, mode.read, mode.write};
    bool clash = !EachRun(check, [fd](int first, int last) { return !HeldByOther(fd, first, last); });
    if (!clash) return NO_ERROR;
    Lock(fd, F_UNLCK, 0, 3);
    return ERROR_SHARING_VIOLATION;
}

bool HeldAgainstWrite(int fd) { return HeldByOther(fd, kDenyWrite, kDenyWrite); }

}  // namespace os2::fs
