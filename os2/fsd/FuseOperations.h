// The table of FUSE low-level operations of a mounted drive: each turns one
// Linux file-system call into the FTP file system's request records.
#pragma once

struct fuse_lowlevel_ops;

namespace os2::fsd {

// The operations; the session's user data is the drive's FuseDrive.
const fuse_lowlevel_ops& DriveOperations();

// How long the kernel may keep names and attributes before it asks again,
// in seconds: long enough that the getattr storm of an "ls -l" or a copy
// is served from the kernel's cache, short enough to see the server change.
constexpr double kEntryTimeout = 2.0;
constexpr double kAttrTimeout = 2.0;

}  // namespace os2::fsd
