/*
 * Turns the names programs pass in into Linux paths and tells why a path was not found.
 * ResolvePath checks the lengths and the drive, lets LinuxPathOf map the name, and hands the
 * result to FixCase, which matches it against the disk without regard to case. A path that does
 * not exist is no error here, since the caller may be about to create it; MissingCode later picks
 * the error code for a caller that needed it to exist.
 */
#include "os2/fs/PathNames.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <cctype>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace os2::fs {
namespace {

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path, struct stat* status = nullptr) {
    struct stat st;
    return ::lstat(path.c_str(), status ? status : &st) == 0;
}

// An entry of folder `dir` whose name equals `part` without case, or "".
// Of several such names the smallest in byte order wins, so that the
// choice does not depend on the order of the folder.
std::string FindCaseless(const std::string& dir, const std::string& part) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return "";
    std::string found;
    while (dirent* e = ::readdir(d)) {
        // Upper case sorts before lower case in byte order, so of "Readme" and "README" the second
        // is taken.
        if (::strcasecmp(e->d_name, part.c_str()) == 0 && (found.empty() || found > e->d_name)) found = e->d_name;
    }
    ::closedir(d);
    return found;
}

// Walks the path from the root, fixing the case of components as long as
// they can be found.
std::string FixCase(const std::string& path, struct stat* status, bool* found) {
    // A path that exists exactly as written is returned without reading a single folder.
    if (Exists(path, status)) {
        if (found) *found = status && !S_ISLNK(status->st_mode);
        return path;
    }
    std::string out;
    size_t i = 1;
    bool lost = false;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        std::string dir = out.empty() ? "/" : out;
        std::string candidate = out + "/" + part;
        // After the first component without a match the rest is kept as written and no more
        // folders are searched. With "/data/Docs" on disk, "/DATA/docs/New.txt" becomes
        // "/data/Docs/New.txt".
        if (!lost && !Exists(candidate)) {
            std::string other = FindCaseless(dir, part);
            if (other.empty()) lost = true;
            else candidate = out + "/" + other;
        }
        out = candidate;
        i = j + 1;
    }
    return out.empty() ? "/" : out;
}

}  // namespace

APIRET ResolvePath(PCSZ name, std::string* linuxPath) { return ResolvePath(name, linuxPath, nullptr, nullptr); }

APIRET ResolvePath(PCSZ name, std::string* linuxPath, struct stat* status, bool* found) {
    // Set first, so that each early return leaves it false.
    if (found) *found = false;
    if (!name || !*name) return ERROR_INVALID_NAME;
    std::string_view view(name);
    if (view.size() >= CCHMAXPATH) return ERROR_FILENAME_EXCED_RANGE;
    size_t run = 0;
    // Measures each component by itself; either kind of slash starts the count again.
    for (char c : view) {
        run = (c == '\\' || c == '/') ? 0 : run + 1;
        if (run > 255) return ERROR_FILENAME_EXCED_RANGE;
    }
    if (view.size() >= 2 && view[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(view[0]))) return ERROR_INVALID_DRIVE;
        if (DriveRoot(view[0]).empty()) return ERROR_INVALID_DRIVE;
    }
    std::string path = LinuxPathOf(view);
    if (path.empty()) return ERROR_INVALID_DRIVE;
    *linuxPath = FixCase(path, status, found);
    return NO_ERROR;
}

APIRET MissingCode(const std::string& linuxPath) {
    struct stat st;
    std::string parent = ParentOf(linuxPath);
    // stat follows links, so a symbolic link to a folder counts as a folder here.
    if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

std::string ParentOf(const std::string& linuxPath) {
    size_t slash = linuxPath.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return linuxPath.substr(0, slash);
}

std::string BaseNameOf(const std::string& linuxPath) {
    size_t slash = linuxPath.find_last_of('/');
    return slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace os2::fs
