// Linux attributes of the FTP file system's entries. FTP tells no owner and
// no permissions, so they are made up: the owner is the user who runs the
// daemon, directories are 0755, files 0644, read-only files 0444.
#pragma once
#include "os2/fsd/KernelRequests.h"
#include "os2/fsd/NodeTable.h"

#include <ctime>
#include <sys/stat.h>

namespace os2::fsd {

// The block size that stat reports: large, so that cat and cp read and
// write in pieces big enough to keep the transfer busy.
constexpr blksize_t kPreferredIoSize = 1 << 20;

// The time of a FAT date and time word pair (local time); 0 for date 0.
time_t TimeOfFat(uint16_t date, uint16_t time);

// The attributes of an entry with node number `node`.
struct stat StatOf(const EntryInfo& info, NodeId node);
// The attributes of a directory that the daemon was not asked about (the
// root, a META drive's hosts), dated `when`.
struct stat DirectoryStat(NodeId node, time_t when = 0);

}  // namespace os2::fsd
