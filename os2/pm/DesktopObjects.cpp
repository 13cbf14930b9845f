// The desktop's objects as programs reach them by their object ids or by
// the paths of files and folders. The platform has no object desktop: the
// named objects it knows are the ones its user profile names in its file
// associations (os2/prf.h). A file or folder that exists is an object too,
// and its settings open as the properties window of the Linux desktop's
// file manager (the freedesktop FileManager1 interface on the session
// bus), where the desktop offers one.
#include "os2/pm/WindowSystem.h"
#include "os2/doscalls.h"
#include "os2/internal/DriveTable.h"
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <map>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct KnownObject {
    const char* id;
    HOBJECT handle;
};
// The handles the user profile's association defaults use.
constexpr KnownObject kObjects[] = {{"<WP_SYSED>", 20001}, {"<WP_BROWSER>", 20002}};
constexpr HOBJECT kFirstPathObject = 0x30000;

// The objects of files and folders: one handle per Linux path, for the
// process's life (as the desktop keeps its object handles).
struct PathObjects {
    std::mutex mutex;
    std::map<std::string, HOBJECT> byPath;
    std::vector<std::string> paths;  // handle - kFirstPathObject
};
PathObjects& Paths() {
    static auto* objects = new PathObjects;
    return *objects;
}

std::string PathOf(HOBJECT handle) {
    PathObjects& o = Paths();
    std::lock_guard lock(o.mutex);
    if (handle < kFirstPathObject || handle - kFirstPathObject >= o.paths.size()) return {};
    return o.paths[handle - kFirstPathObject];
}

// file:// with every byte but the unreserved ones and "/" escaped: the URI
// also stands inside the quotes of the call's argument text.
std::string FileUri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// Asks the desktop's file manager for the properties window of a path;
// true when it took the request. The call runs as an argument vector (no
// shell) and is bounded in time.
bool ShowItemProperties(const std::string& path) {
    std::vector<std::string> args = {"gdbus", "call", "--session", "--timeout", "5",
                                     "--dest", "org.freedesktop.FileManager1",
                                     "--object-path", "/org/freedesktop/FileManager1",
                                     "--method", "org.freedesktop.FileManager1.ShowItemProperties",
                                     "['" + FileUri(path) + "']", ""};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "gdbus", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

extern "C" HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID) {
    if (pszObjectID)
        for (const KnownObject& o : kObjects)
            if (std::strcmp(pszObjectID, o.id) == 0) return o.handle;
    // A fully qualified path, in drive or Linux form.
    bool qualified = pszObjectID && (pszObjectID[0] == '/' ||
                                     (std::isalpha(static_cast<unsigned char>(pszObjectID[0])) && pszObjectID[1] == ':'));
    std::string path = qualified ? os2::LinuxPathOf(pszObjectID) : "";
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        os2::pm::SetError(PMERR_INVALID_PARAMETER_TYPE);
        return 0;
    }
    PathObjects& o = Paths();
    std::lock_guard lock(o.mutex);
    auto [at, added] = o.byPath.try_emplace(path, HOBJECT(kFirstPathObject + o.paths.size()));
    if (added) o.paths.push_back(path);
    return at->second;
}

extern "C" BOOL APIENTRY WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString) {
    std::string path = PathOf(hObject);
    if (!path.empty()) {
        // Of the setup strings only the settings view has a Linux meaning.
        if (!pszSetupString || std::strcmp(pszSetupString, "OPEN=SETTINGS") != 0) {
            os2::pm::SetError(PMERR_INVALID_FLAG);
            return FALSE;
        }
        if (ShowItemProperties(path)) return TRUE;
        os2::pm::SetError(PMERR_INVALID_FLAG);
        return FALSE;
    }
    // No named object has views that a setup string could open or change.
    bool known = false;
    for (const KnownObject& o : kObjects) known = known || o.handle == hObject;
    os2::pm::SetError(known ? PMERR_INVALID_FLAG : PMERR_INVALID_PARAMETER_TYPE);
    return FALSE;
}
