// Where the FTP file system's drives appear in Linux. The daemon's front end
// mounts each attached drive X: at <root>/X, with the FUSE source name
// "skiffd:X". The root is $TW_DRIVE_ROOT when set, else the "drives" folder
// of the runtime directory ($TW_RUNTIME_DIR/drives,
// $XDG_RUNTIME_DIR/tarnwell/drives or /tmp/tarnwell-<uid>/drives).
#pragma once
#include "os2/types.h"
#include <string>

namespace os2 {

// The root folder of attached drives, created 0700; "" when it cannot be
// made or belongs to another user.
std::string AttachedDrivesRoot();

// The mount point of drive `letter` attached by a daemon (in any process)
// under this process's drive root, or "": <root>/<letter> when it is a
// mount with the source "skiffd:<letter>". Programs that are to see a
// daemon's drives share its drive root (the same TW_DRIVE_ROOT, or none).
std::string AttachedDriveMount(char letter);

// Bit 0 = A: ... bit 25 = Z: for every drive AttachedDriveMount finds.
ULONG AttachedDriveBits();

// The FUSE source name of a drive's mount ("skiffd:X").
std::string AttachedDriveSource(char letter);

}  // namespace os2
