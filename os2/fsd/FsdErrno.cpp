#include "os2/fsd/FsdErrno.h"

#include <cerrno>

namespace os2::fsd {

int ErrnoOf(APIRET rc) {
    switch (rc) {
    case 0: return 0;
    case 2:    // file not found
    case 3:    // path not found
    case 18:   // no more files
        return ENOENT;
    case 5: return EACCES;       // access denied: the server refused
    case 15: return ENODEV;      // invalid drive
    case 21: return EIO;         // not ready: no connection, stale handle
    case 29: return EIO;         // write fault: written data did not reach the server
    case 32: return EBUSY;       // sharing violation: another handle writes the file
    case 50: return EOPNOTSUPP;  // not supported
    case 87: return EINVAL;      // invalid parameter
    case 95: return EINTR;       // interrupted: the caller gave up
    case 110: return EEXIST;     // open failed: the file exists
    case 39:                     // disk full
    case 112: return ENOSPC;     // disk full: the server has no room for the file
    case 111:                    // buffer overflow
    case 122:                    // insufficient buffer
        return EOVERFLOW;
    case 123: return EINVAL;        // invalid name
    case 131: return EINVAL;        // negative seek
    case 145: return ENOTEMPTY;     // the directory holds entries
    case 206: return ENAMETOOLONG;  // file name exceeds range
    case 223: return EFBIG;         // file too large: 4 GiB and more cannot be opened
    case 266: return EXDEV;         // cannot copy: copy by reading and writing
    default: return EIO;
    }
}

int ReadErrnoOf(APIRET rc) { return rc == 5 ? EIO : ErrnoOf(rc); }

}  // namespace os2::fsd
