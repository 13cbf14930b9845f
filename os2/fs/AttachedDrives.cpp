/*
 * Finds the drive mounts by reading the kernel's mount table at each call, so no list has to be
 * kept in step with it. A mount counts when its file system type, its source and its place under
 * the drives folder all match. One letter can be looked up, or all of them gathered into a bit
 * mask. Without a usable drives folder the answers are empty or zero.
 */
#include "os2/internal/AttachedDrives.h"

#include "os2/internal/RuntimeFolder.h"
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
        // For "\040" the three digits are read as octal 32, a blank. i moves on by 3 and the
        // loop's own step passes the last digit. A backslash with fewer than three characters
        // after it is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            out += char(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

std::string AttachedDrivesRoot() {
    if (const char* root = std::getenv("TW_DRIVE_ROOT"); root && *root == '/') {
        // A folder that exists already is accepted, but it must then pass the next test: lstat
        // does not follow a link, so a symbolic link is refused, as is a folder of another user.
        if (mkdir(root, 0700) != 0 && errno != EEXIST) return "";
        struct stat st {};
        if (lstat(root, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return "";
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
        // The number of optional fields varies from line to line, so only the lone "-" tells where
        // the file system type begins.
        while (in >> word && word != "-") {
        }
        std::string fsType, fsSource;
        in >> fsType >> fsSource;
        // Eight characters are the seven of the prefix and one drive letter, as
        // AttachedDriveSource builds them.
        if (fsType != "fuse.skiffd" || fsSource.size() != 8 || fsSource.compare(0, 7, "skiffd:") != 0) continue;
        char letter = fsSource[7];
        if (letter < 'A' || letter > 'Z') continue;
        std::string path = Unescape(mountPoint);
        if (found(letter, path)) return;
    }
}

std::string AttachedDriveMount(char letter) {
    if (!std::isalpha(static_cast<unsigned char>(letter))) return "";
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    std::string root = AttachedDrivesRoot();
    if (root.empty()) return "";
    const std::string wanted = root + "/" + letter;
    std::string mount;
    // The mount point must be the root plus this letter, so the same source mounted elsewhere is
    // passed over. Returning true ends the scan.
    ForEachDriveMount([&](char l, const std::string& path) {
        if (l != letter || path != wanted) return false;
        mount = path;
        return true;
    });
    return mount;
}

ULONG AttachedDriveBits() {
    std::string root = AttachedDrivesRoot();
    ULONG bits = 0;
    if (root.empty()) return bits;
    ForEachDriveMount([&](char l, const std::string& path) {
        // Bit 0 is drive A, so D sets 1 << 3, which is 8. The false below lets the scan go on to
        // the other drives.
        if (path == root + "/" + l) bits |= 1u << (l - 'A');
        return false;
    });
    return bits;
}

}  // namespace os2
