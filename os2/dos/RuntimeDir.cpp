/*
 * Chooses the folder that holds the runtime files, makes sure it belongs to this user alone, and
 * builds file names for sockets in it. The path functions start from the same base folder, taken
 * anew from the environment on each call. One path creates folders and answers with an error code;
 * the other only looks and puts the trouble into words.
 */
#include "os2/internal/RuntimeFolder.h"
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
    // An existing folder is no error here; the checks below judge it like a new one.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return ERROR_PATH_NOT_FOUND;
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is refused.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    // Any permission for group or others fails: 0750 & 0077 leaves 0050.
    if (st.st_uid != geteuid() || (st.st_mode & 0077)) return ERROR_ACCESS_DENIED;
    return NO_ERROR;
}

std::string RuntimeBase() {
    // A variable that is set but empty counts as unset, and the next choice is tried.
    if (const char* dir = std::getenv("TW_RUNTIME_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return std::string(xdg) + "/tarnwell";
    return "/tmp/tarnwell-" + std::to_string(geteuid());
}

// Why a folder is not private, or "".
std::string FolderProblem(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "";  // made 0700 on first use
    if (!S_ISDIR(st.st_mode)) return "the runtime folder " + path + " is not a folder";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    if (st.st_uid != geteuid())
        return "the runtime folder " + path + " belongs to user " + std::to_string(st.st_uid) + ", not to us";
    if (st.st_mode & 0077)
        return "the runtime folder " + path + " is not private (mode " + mode + "; it must be 0700: chmod 700 " +
               path + ")";
    return "";
}

}  // namespace

std::string RuntimeFolderProblem() {
    const std::string base = RuntimeBase();
    std::string problem = FolderProblem(base);
    if (problem.empty()) problem = FolderProblem(base + "/pipes");
    return problem;
}

APIRET RuntimeSubdir(const std::string& sub, std::string* path) {
    std::string base = RuntimeBase();
    // The base comes first because mkdir makes one level at a time.
    if (APIRET rc = PrivateDir(base)) return rc;
    *path = base + "/" + sub;
    if (APIRET rc = PrivateDir(*path)) return rc;
    return NO_ERROR;
}

// Makes one path component from a pipe name: "my/pipe 1" becomes "MY%5CPIPE%201". Since '%' is
// escaped too, two names differing in more than case or slash style never share a file.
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
