// The files of each host that are open for writing. One handle at a time
// may write a file, as the kernel's share rules would have it: two writers
// would each store their own pages at their close, and the second store
// would silently undo the first one's changes. A second open for writing
// is refused (ERROR_SHARING_VIOLATION, EBUSY on the drive) until the first
// writer has closed and its write-back is done.
#pragma once
#include <string>

namespace skiffd {

// True when the caller may write the file and now holds the claim.
bool ClaimFileForWriting(const void* host, const std::string& path);
void ReleaseFileForWriting(const void* host, const std::string& path);

}  // namespace skiffd
