#include "RuntimeDir.h"
#include "os2/errors.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace os2 {
namespace {

// Creates the folder if needed and checks it is ours alone.
APIRET PrivateDir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return ERROR_PATH_NOT_FOUND;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    if (st.st_uid != geteuid() || (st.st_mode & 0077)) return ERROR_ACCESS_DENIED;
    return NO_ERROR;
}

}  // namespace

APIRET RuntimeSubdir(const std::string& sub, std::string* path) {
    std::string base;
    if (const char* dir = std::getenv("TW_RUNTIME_DIR"); dir && *dir) {
        base = dir;
    } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        base = std::string(xdg) + "/tarnwell";
    } else {
        base = "/tmp/tarnwell-" + std::to_string(geteuid());
    }
    if (APIRET rc = PrivateDir(base)) return rc;
    *path = base + "/" + sub;
    if (APIRET rc = PrivateDir(*path)) return rc;
    return NO_ERROR;
}

std::string SocketFileName(const std::string& nameAfterPrefix) {
    std::string out;
    for (unsigned char c : nameAfterPrefix) {
        if (c == '/') c = '\\';
        c = static_cast<unsigned char>(std::toupper(c));
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out.push_back(char(c));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace os2
