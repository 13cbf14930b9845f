// The one place where the FTP file system's return codes become errno
// values for the Linux kernel.
#pragma once
#include "os2/types.h"

namespace os2::fsd {

// The errno for a daemon's return code (OS/2 error number): 0 for 0, EIO
// for every code without a meaning of its own.
int ErrnoOf(APIRET rc);
// The errno of a failed FS_READ: the daemon answers 5 when the transfer
// broke off before the file's end, an I/O error to the reader (EIO) and
// never a short file; other codes as ErrnoOf.
int ReadErrnoOf(APIRET rc);

}  // namespace os2::fsd
