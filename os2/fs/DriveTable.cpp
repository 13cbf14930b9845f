// The drive table and the current drive and directories of the process.
#include "os2/internal/DriveTable.h"

#include "os2/internal/AttachedDrives.h"
#include <array>
#include <cctype>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace os2 {
namespace {

// An empty root is what marks a drive as unmapped. An empty fsName does not, because drive C
// starts mapped with none.
struct Drive {
    std::string root;        // Linux folder, "" when unmapped
    std::string fsName;      // "FTP", "EXT4" ...
    std::string currentDir;  // relative to root, "\" separated, no leading "\"
};

struct Table {
    std::mutex mutex;  // guards every field below
    std::array<Drive, 26> drives;
    char current = 'C';
    Table() {
        // Index 2 is drive C, counting A as 0.
        drives[2].root = "/";
        drives[2].fsName = "";  // named after the Linux file system
        // The process starts where Linux started it.
        char buf[4096];
        if (getcwd(buf, sizeof buf) && buf[0] == '/') {
            std::string dir;
            for (const char* p = buf + 1; *p; ++p) dir += *p == '/' ? '\\' : *p;
            drives[2].currentDir = dir;
        }
    }
};

Table& TheTable() {
    // The table is built on the first call, so the working directory is the one in force at that
    // moment. The language makes this construction thread-safe.
    static Table table;
    return table;
}

int IndexOf(char drive) {
    // The cast matters because toupper is undefined for negative char values.
    int c = std::toupper(static_cast<unsigned char>(drive));
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Splits `rest` into components and applies them to `parts`; false when
// ".." would climb above the root.
void Apply(std::vector<std::string>& parts, std::string_view rest) {
    // `parts` may already hold a current directory, on top of which `rest` is applied. A ".." with
    // nothing left to remove is dropped, so "a\..\..\b" gives just "b" and the result stays below
    // the root.
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSep(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !IsSep(rest[j])) ++j;
        std::string_view part = rest.substr(i, j - i);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.emplace_back(part);
        }
        i = j;
    }
}

std::string Join(const std::string& root, const std::vector<std::string>& parts) {
    std::string out = root;
    // A trailing '/' is taken off so that "/mnt/" and "a" join to "/mnt/a". The root "/" keeps its
    // only character, and the loop then adds no second one.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    for (auto& p : parts) {
        if (out.empty() || out.back() != '/') out += '/';
        out += p;
    }
    return out.empty() ? "/" : out;
}

}  // namespace

bool SetDriveMapping(char drive, const std::string& root, const std::string& fsName) {
    int i = IndexOf(drive);
    if (i < 0 || root.empty() || root[0] != '/') return false;
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    // The whole entry is replaced, which also resets the current directory to the new root.
    t.drives[i] = Drive{root, fsName, ""};
    return true;
}

void ClearDriveMapping(char drive) {
    int i = IndexOf(drive);
    if (i < 0) return;
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Drive C goes back to "/" instead of becoming unmapped. It therefore has a root at all times,
    // and the next line can fall back to it.
    t.drives[i] = i == 2 ? Drive{"/", "", ""} : Drive{};
    if (t.current == 'A' + i && t.drives[i].root.empty()) t.current = 'C';
}

// The table's root of a drive, or "" when it is not mapped here.
static std::string TableRoot(int i) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.drives[i].root;
}

std::string DriveRoot(char drive) {
    int i = IndexOf(drive);
    if (i < 0) return "";
    // The table is asked first, so a mapping of this process wins over an attached drive of the
    // same letter.
    std::string root = TableRoot(i);
    // A drive that the FTP daemon attached in another process.
    return root.empty() ? AttachedDriveMount(char('A' + i)) : root;
}

std::string DriveFsName(char drive) {
    int i = IndexOf(drive);
    if (i < 0) return "";
    {
        auto& t = TheTable();
        std::lock_guard lock(t.mutex);
        // The root decides here, not the name: a mapped drive without a name returns "" and is not
        // looked up among the attached ones.
        if (!t.drives[i].root.empty()) return t.drives[i].fsName;
    }
    return AttachedDriveMount(char('A' + i)).empty() ? "" : "FTP";
}

ULONG MappedDrives() {
    ULONG bits = 0;
    {
        auto& t = TheTable();
        std::lock_guard lock(t.mutex);
        // Bit 0 is drive A, so drive C alone gives 4.
        for (int i = 0; i < 26; ++i)
            if (!t.drives[i].root.empty()) bits |= 1u << i;
    }
    return bits | AttachedDriveBits();
}

std::string LinuxPathOf(std::string_view name) {
    if (name.empty()) return "";
    // A leading '/' means a Linux path, which bypasses the drives but is still normalised:
    // "/a/./b/../c" becomes "/a/c".
    if (name[0] == '/') {
        std::vector<std::string> parts;
        Apply(parts, name);
        return Join("/", parts);
    }
    auto& t = TheTable();
    // A unique_lock is used because the branch for attached drives releases it early.
    std::unique_lock lock(t.mutex);
    int drive = t.current - 'A';
    if (name.size() >= 2 && name[1] == ':') {
        drive = IndexOf(name[0]);
        if (drive < 0) return "";
        name.remove_prefix(2);
    }
    const Drive& d = t.drives[drive];
    if (d.root.empty()) {
        // Not mapped here: perhaps attached by the FTP daemon in another process.
        lock.unlock();
        std::string root = AttachedDriveMount(char('A' + drive));
        if (root.empty()) return "";
        std::vector<std::string> parts;
        Apply(parts, name);
        return Join(root, parts);
    }
    std::vector<std::string> parts;
    if (name.empty() || !IsSep(name[0])) Apply(parts, d.currentDir);
    Apply(parts, name);
    return Join(d.root, parts);
}

std::string DrivePathOf(std::string_view linuxPath) {
    if (linuxPath.empty() || linuxPath[0] != '/') return "";
    std::vector<std::string> parts;
    Apply(parts, linuxPath);
    std::string path = Join("/", parts);
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    // The drive with the longest root that contains the path wins. With C on "/" and D on
    // "/mnt/d", the path "/mnt/d/a" becomes "D:\a". Equal roots go to the lower letter.
    int best = -1;
    size_t bestLen = 0;
    for (int i = 0; i < 26; ++i) {
        std::string root = t.drives[i].root;
        if (root.empty()) continue;
        if (root.size() > 1 && root.back() == '/') root.pop_back();
        // The '/' added to the root keeps "/mnt/data" from counting as inside "/mnt/d".
        bool inside = root == "/" || path == root || path.compare(0, root.size() + 1, root + "/") == 0;
        if (inside && (best < 0 || root.size() > bestLen)) best = i, bestLen = root.size();
    }
    if (best < 0) return "";
    // The separator after the root is skipped too, except for "/", which is its own separator.
    // When the path is the root itself, min stops at its end and the result is "D:\".
    std::string rest = bestLen == 1 ? path.substr(1) : path.substr(std::min(path.size(), bestLen + 1));
    std::string out{static_cast<char>('A' + best), ':', '\\'};
    for (char c : rest) out += c == '/' ? '\\' : c;
    return out;
}

char CurrentDrive() {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.current;
}

bool SetCurrentDrive(char drive) {
    int i = IndexOf(drive);
    if (i < 0) return false;
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    // A drive must have a root here or be attached elsewhere before it can become current.
    if (t.drives[i].root.empty() && AttachedDriveMount(char('A' + i)).empty()) return false;
    t.current = static_cast<char>('A' + i);
    return true;
}

std::string CurrentDirOf(char drive) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Drive 0 stands for the current drive, read under the same lock as its directory.
    int i = drive == 0 ? t.current - 'A' : IndexOf(drive);
    return i < 0 ? "" : t.drives[i].currentDir;
}

void SetCurrentDirOf(char drive, const std::string& dir) {
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    int i = drive == 0 ? t.current - 'A' : IndexOf(drive);
    // The text is stored as given, so it has to come in the form Drive::currentDir uses. An
    // invalid letter is ignored.
    if (i >= 0) t.drives[i].currentDir = dir;
}

}  // namespace os2
