/*
 * Checks names and rewrites Linux paths into the form the daemon's requests take.
 */
#include "os2/fsd/FsdNames.h"

#include "os2/fsdrecord.h"

#include <cerrno>

namespace os2::fsd {

int CheckName(std::string_view name) {
    if (name.empty()) return EINVAL;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/') return EINVAL;
    return 0;
}

int DrivePath(char letter, std::string_view linuxPath, std::string& out) {
    out.clear();
    out += letter;
    out += ':';
    if (linuxPath.empty() || linuxPath == "/") {
        out += '\\';
    } else {
        for (char c : linuxPath) out += c == '/' ? '\\' : c;
    }
    // The added 1 counts the NUL: in the 260-byte field a path of 259 characters fits and one of
    // 260 does not.
    return out.size() + 1 > kPathSize ? ENAMETOOLONG : 0;
}

std::string ChildPath(std::string_view parent, std::string_view name) {
    std::string path(parent);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace os2::fsd
