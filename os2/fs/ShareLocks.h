// Share modes of open files, enforced between all handles of all our
// processes with open-file-description locks (F_OFD_SETLK). Each handle
// holds shared locks on marker bytes far beyond any file data: one for
// each access it has (read, write) and one for each access it denies.
// A new handle first takes its own markers and then looks for markers of
// other handles that clash with it; on a clash it lets go and fails. Two
// clashing opens at the same instant may then both fail, but never both
// succeed. Byte-range locks of DosSetFileLocks use the real offsets below.
#pragma once
#include "os2/types.h"

namespace os2::fs {

struct ShareMode {
    bool read = false;       // the handle reads
    bool write = false;      // the handle writes
    bool denyRead = false;   // other handles may not read
    bool denyWrite = false;  // other handles may not write
};

// Takes the markers of `mode` on descriptor `fd` (an open file
// description of its own). ERROR_SHARING_VIOLATION when another handle
// clashes (nothing is held then). A descriptor that cannot hold locks
// (not readable) is let through unchecked.
APIRET TakeShareLocks(int fd, const ShareMode& mode);
// True when some handle holds the file with write denied (it may then not
// be deleted or renamed). `fd` is a fresh descriptor of the file.
bool HeldAgainstWrite(int fd);

}  // namespace os2::fs
