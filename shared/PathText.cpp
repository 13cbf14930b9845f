// StripPath, StripName and IsFileAscii: path texts cut in place, and the
// test whether a file holds text.
#include "shared/Globals.h"
#include "shared/MsgBox.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace tw;

// Cuts path texts in the caller's own buffer and tests a file's first bytes for text. StripPath
// keeps the directory and drops the last component, while StripName keeps only what follows the
// last backslash. Both return the pointer they were given and need a writable buffer. IsFileAscii
// works on a copy, and its failures past the empty-name checks post a message and give FALSE, the
// same answer as for a binary file.
extern "C" PSZ APIENTRY StripPath(PSZ path) {
    if (!path) return path;
    size_t len = std::strlen(path);
    if (len <= 3 || path[1] != ':') return path;
    char* last = std::strrchr(path, '\\');
    size_t at = last ? size_t(last - path) : 0;
    // "C:\DIR\FILE" becomes "C:\DIR", while "C:\FILE" has its backslash at 2 and becomes "C:\".
    if (last && at > 3) path[at] = 0;
    else if (last && at == 2) path[3] = 0;  // the root keeps its backslash
    if (path[0] == '"') std::memmove(path, path + 1, std::strlen(path));
    return path;
}

extern "C" PSZ APIENTRY StripName(PSZ path) {
    if (!path) return path;
    char* last = std::strrchr(path, '\\');
    if (!last) path[0] = 0;
    else std::memmove(path, last + 1, std::strlen(last + 1) + 1);
    return path;
}

extern "C" BOOL APIENTRY IsFileAscii(PCSZ pszPath) {
    if (!pszPath || !*pszPath) return FALSE;
    // A quoted name loses its quotes, only when both are there.
    std::string path = pszPath;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    if (path.empty()) return FALSE;
    if (path.size() >= CCHMAXPATH) {
        PostMessage(ERROR_FILENAME_EXCED_RANGE, path.substr(0, 80).c_str());
        return FALSE;
    }
    FILESTATUS3 status{};
    if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR) {
        PostErrorMsg(8326, TRUE, 2);
        return FALSE;
    }
    HFILE file = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_NOINHERIT | OPEN_FLAGS_FAIL_ON_ERROR,
                        nullptr);
    if (rc != NO_ERROR) {
        PostMessage(rc, path.c_str());
        return FALSE;
    }
    std::unique_ptr<char, decltype(&std::free)> block(static_cast<char*>(std::malloc(1034)), &std::free);
    if (!block) {
        MsgBox(8014, "Allocation in IsFileAscii module", 8832, 39, TRUE);
        DosClose(file);
        return FALSE;
    }
    ULONG got = 0;
    rc = DosRead(file, block.get(), 1024, &got);
    // Closing comes before the read result is checked, so a failed read doesn't leak the handle.
    if (DosClose(file) != NO_ERROR) PostErrorMsg(8332, TRUE, 2);
    if (rc != NO_ERROR) {
        PostMessage(rc, path.c_str());
        return FALSE;
    }
    // Only the first 1024 bytes count; an empty file has no zero byte and passes as text.
    return std::memchr(block.get(), 0, got) ? FALSE : TRUE;
}
