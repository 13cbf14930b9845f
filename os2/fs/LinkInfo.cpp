// IsSymbolicLink over lstat.
#include "os2/internal/LinkInfo.h"
#include "os2/fs/PathNames.h"
#include <string>
#include <sys/stat.h>

namespace os2 {

// lstat examines the link itself, where stat would follow it; a name that cannot be resolved
// counts as no link.
bool IsSymbolicLink(std::string_view name) {
    std::string path;
    if (fs::ResolvePath(std::string(name).c_str(), &path) != 0) return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace os2
