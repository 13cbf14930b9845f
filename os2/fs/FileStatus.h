// File status as the calls report it: FDATE/FTIME stamps in local time and
// the FILE_* attribute bits, taken from Linux metadata. Read-only is a file
// without any write permission bit; hidden is a name starting with "." or
// the stored bit; system and archived are kept in the extended attribute
// "user.os2attr" (one byte of FILE_* bits). A file that never had them set
// reports archived, as a freshly written file does.
#pragma once
#include "os2/dosfiles.h"
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace os2::fs {

void ToFileStamp(time_t t, FDATE* date, FTIME* time);
// The time of a stamp; -1 when both words are zero ("leave as it is").
time_t FromFileStamp(FDATE date, FTIME time);

// FILESTATUS3 of the file at `path` (fd >= 0: through that descriptor).
APIRET QueryStatus3(const std::string& path, int fd, FILESTATUS3* status);
// The same for the entry `name` of the open folder dirFd, whose full path is `path`.
APIRET QueryStatus3At(int dirFd, const char* name, const std::string& path, FILESTATUS3* status);
// The FILE_* bits of a file with metadata `st`.
ULONG AttributesOf(const std::string& path, int fd, const struct stat& st);
// Sets the attributes (read-only, hidden, system, archived; the directory
// bit must match what the file is) and non-zero stamps of `status`.
APIRET ApplyStatus3(const std::string& path, int fd, const FILESTATUS3& status);
// Sets only the attribute bits (for a created file).
APIRET ApplyAttributes(const std::string& path, int fd, ULONG attributes);

}  // namespace os2::fs
