// The drive table: which Linux folder each drive letter stands for.
// By default only C: is mapped, to the Linux root "/", so "C:\etc\hosts" is
// "/etc/hosts". The FTP daemon maps the drives it attaches to their mount
// points with the file system name "FTP". Names are turned into Linux
// paths like this:
//   "X:\a\b"  -> root of X + "/a/b"
//   "X:a\b"   -> root of X + current directory of X + "/a/b"
//   "\a\b"    -> root of the current drive + "/a/b"
//   "a\b"     -> root and current directory of the current drive + "/a/b"
//   "/a/b"    -> "/a/b" (a Linux absolute path is taken as it is)
// "." and ".." are resolved by name and never leave the drive's root.
// All functions are thread-safe.
#pragma once
#include "os2/types.h"
#include <string>
#include <string_view>

namespace os2 {

// Maps drive letter `drive` (A..Z, either case) to the Linux folder `root`
// with file system name `fsName`. Returns false for a bad letter or a root
// that is not an absolute path.
bool SetDriveMapping(char drive, const std::string& root, const std::string& fsName);
// Unmaps a drive (C: goes back to "/"); the current drive moves to C: when
// it was this one.
void ClearDriveMapping(char drive);
// The root folder of a drive, or "" when it is not mapped.
std::string DriveRoot(char drive);
// The file system name given for a mapped drive ("FTP"), or "" (the
// Linux file system's own name applies then).
std::string DriveFsName(char drive);
// The name programs see for the Linux file system that a path (Linux form)
// lies on, from statfs: "EXT4", "TMPFS", "BTRFS" ...; "LINUX" for one
// without a name of its own; "" when the path cannot be asked.
std::string LinuxFileSystemName(const std::string& linuxPath);
// Bit 0 = A: ... bit 25 = Z: for every mapped drive.
ULONG MappedDrives();

// The Linux path for a name in any of the forms above, with "." and ".."
// resolved, or "" when the drive is not mapped or the name is bad. No case
// lookup happens here (see ResolvePath in the file part for that).
std::string LinuxPathOf(std::string_view name);
// The drive form ("C:\a\b") of a Linux absolute path: the drive with the
// longest root that holds it, or "" when none does.
std::string DrivePathOf(std::string_view linuxPath);

// The current drive as a letter ('C') and a drive's current directory
// relative to its root ("" for the root, "a\b" otherwise).
char CurrentDrive();
bool SetCurrentDrive(char drive);
std::string CurrentDirOf(char drive);
void SetCurrentDirOf(char drive, const std::string& dir);

}  // namespace os2
