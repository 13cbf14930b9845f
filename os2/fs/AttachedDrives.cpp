#include "os2/internal/AttachedDrives.h"

#include "../dos/RuntimeDir.h"
#include "os2/errors.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace os2 {
namespace {

// Undoes the octal escapes (\040 for a blank) of /proc/self/mountinfo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            out += char(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool OwnedFolderHolds(const std::string& mountPoint) {
    size_t slash = mountPoint.rfind('/');
    if (slash == std::string::npos) return false;
    std::string parent = slash == 0 ? "/" : mountPoint.substr(0, slash);
    struct stat st {};
    return lstat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace

std::string AttachedDrivesRoot() {
    if (const char* root = std::getenv("TW_DRIVE_ROOT"); root && *root == '/') {
        if (mkdir(root, 0700) != 0 && errno != EEXIST) return "";
        return root;
    }
    std::string path;
    return RuntimeSubdir("drives", &path) == NO_ERROR ? path : "";
}

std::string AttachedDriveSource(char letter) {
    return std::string("skiffd:") + char(std::toupper(static_cast<unsigned char>(letter)));
}

// Calls found(letter, mount point) for every drive mount of this user.
template <typename Found>
void ForEachDriveMount(Found found) {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        std::istringstream in(line);
        std::string id, parent, device, root, mountPoint, word;
        in >> id >> parent >> device >> root >> mountPoint;
        while (in >> word && word != "-") {
        }
        std::string fsType, fsSource;
        in >> fsType >> fsSource;
        if (fsType != "fuse.skiffd" || fsSource.size() != 8 || fsSource.compare(0, 7, "skiffd:") != 0) continue;
        char letter = fsSource[7];
        if (letter < 'A' || letter > 'Z') continue;
        std::string path = Unescape(mountPoint);
        if (OwnedFolderHolds(path) && found(letter, path)) return;
    }
}

std::string AttachedDriveMount(char letter) {
    if (!std::isalpha(static_cast<unsigned char>(letter))) return "";
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    // Several daemons of this user (tests) may serve the letter: the one
    // under this process's drive root wins.
    const std::string preferred = AttachedDrivesRoot() + "/" + letter;
    std::string mount;
    ForEachDriveMount([&](char l, const std::string& path) {
        if (l != letter) return false;
        if (mount.empty() || path == preferred) mount = path;
        return path == preferred;
    });
    return mount;
}

ULONG AttachedDriveBits() {
    ULONG bits = 0;
    ForEachDriveMount([&](char l, const std::string&) {
        bits |= 1u << (l - 'A');
        return false;
    });
    return bits;
}

}  // namespace os2
