/*
 * Picks the folders for settings and for logs and makes them when missing. The program's own
 * variable wins, then an absolute XDG base folder, then a place under the home folder. An empty
 * string means that no folder could be named or made.
 */
#include "os2/internal/ConfigDirs.h"
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2 {
namespace {

std::string Home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
    return "";
}

// Makes `path` and its missing parents.
bool MakeDirs(const std::string& path) {
    // "/a/b" makes "/a" and then "/a/b"; starting at 1 keeps the leading slash from giving an
    // empty name.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // mkdir reports EEXIST for a plain file too, so the end result must be tested to be a folder.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Pick(const char* own, const char* xdg, const char* fallback) {
    std::string dir;
    if (const char* v = std::getenv(own); v && *v) dir = v;
    else if (const char* x = std::getenv(xdg); x && *x && x[0] == '/') dir = std::string(x) + "/tarnwell";
    else if (std::string home = Home(); !home.empty()) dir = home + fallback;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return !dir.empty() && MakeDirs(dir) ? dir : "";
}

}  // namespace

std::string ConfigDir() { return Pick("TW_CONFIG_DIR", "XDG_CONFIG_HOME", "/.config/tarnwell"); }
std::string LogDir() { return Pick("TW_LOG_DIR", "XDG_STATE_HOME", "/.local/state/tarnwell"); }

}  // namespace os2
