// From the names the calls get to the Linux paths they act on.
#pragma once
#include "os2/types.h"
#include <string>
#include <sys/stat.h>
#include <string_view>

namespace os2::fs {

// The Linux path for `name` (any form of os2/internal/DriveTable.h), with
// each component that does not exist as written replaced by an existing
// one that differs only in case. Fails with ERROR_INVALID_NAME (empty),
// ERROR_FILENAME_EXCED_RANGE (longer than CCHMAXPATH - 1 or a component
// longer than 255), ERROR_INVALID_DRIVE (unmapped drive).
APIRET ResolvePath(PCSZ name, std::string* linuxPath);
// The same; when the path exists as written and is no symbolic link,
// *status gets its status and *found is true (the caller need not ask again).
APIRET ResolvePath(PCSZ name, std::string* linuxPath, struct stat* status, bool* found);
// The code for a path that was not found: ERROR_FILE_NOT_FOUND when its
// folder exists, ERROR_PATH_NOT_FOUND otherwise.
APIRET MissingCode(const std::string& linuxPath);
// The folder part of a Linux path ("/" for "/a") and the last component.
std::string ParentOf(const std::string& linuxPath);
std::string BaseNameOf(const std::string& linuxPath);
// True when the name holds the wildcards * or ?.
bool HasWildcards(std::string_view name);

}  // namespace os2::fs
