// The profile calls over ProfileStore: handles, the user and system
// profiles, and the last error of each thread.
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/PathNames.h"
#include "os2/fs/ProfileDefaults.h"
#include "os2/fs/ProfileStore.h"
#include "os2/errors.h"
#include "os2/internal/ConfigDirs.h"
#include "os2/internal/HandleTable.h"
#include "os2/prf.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

using os2::fs::ProfileStore;

// Kept per thread, so a failing call in one thread does not change what another reads through
// PrfLastError.
thread_local APIRET lastError = NO_ERROR;
thread_local std::string lastErrorFile;

// Returns FALSE so that a BOOL call can record its error and leave in one statement; the others
// use the comma operator to return their own value. Without a file argument the remembered name is
// cleared, and passing lastErrorFile itself keeps it.
BOOL Fail(APIRET rc, const std::string& file = "") {
    lastError = rc;
    lastErrorFile = file;
    return FALSE;
}

// The user and system slots keep their stores alive, while the weak pointers in open do not.
// userPath and systemPath are also used only under the mutex; table is used without it.
struct Handles {
    std::mutex mutex;  // guards open, user, system
    os2::HandleTable<ProfileStore> table{1};
    std::map<std::string, std::weak_ptr<ProfileStore>> open;  // by path: one store per file
    std::shared_ptr<ProfileStore> user, system;
    std::string userPath, systemPath;
};
Handles& TheHandles() {
    static Handles h;
    return h;
}

// The caller must hold the mutex of Handles, as both callers do; otherwise two threads could open
// separate stores for one file. When a live store for the path exists it is shared, and create and
// defaults have no effect. An expired entry is opened anew and replaced.
APIRET OpenStore(const std::string& path, bool create, ProfileStore::Defaults defaults,
                 std::shared_ptr<ProfileStore>* out) {
    auto& h = TheHandles();
    if (auto it = h.open.find(path); it != h.open.end())
        if ((*out = it->second.lock())) return NO_ERROR;
    APIRET rc = ProfileStore::Open(path, create, std::move(defaults), out);
    if (rc == NO_ERROR) h.open[path] = *out;
    return rc;
}

// The store of a handle; for HINI_PROFILE the user profile (queries look
// at the system profile as well).
std::shared_ptr<ProfileStore> StoreOf(HINI hini, APIRET* rc) {
    auto& h = TheHandles();
    *rc = NO_ERROR;
    if (hini == HINI_USERPROFILE || hini == HINI_PROFILE || hini == HINI_SYSTEMPROFILE) {
        // HINI_PROFILE counts as the user profile here, so writes through it go there.
        bool user = hini != HINI_SYSTEMPROFILE;
        std::string dir = os2::ConfigDir();
        if (dir.empty()) {
            *rc = ERROR_PATH_NOT_FOUND;
            return nullptr;
        }
        std::string path = dir + (user ? "/OS2.INI" : "/OS2SYS.INI");
        std::lock_guard lock(h.mutex);
        auto& slot = user ? h.user : h.system;
        auto& slotPath = user ? h.userPath : h.systemPath;
        // The configuration folder may change (tests point it elsewhere).
        if (!slot || slotPath != path) {
            ProfileStore::Defaults defaults;
            // Passed as a function, so the defaults are not fetched here; the system profile gets
            // none.
            if (user) defaults = []() -> const os2::fs::ProfileData& { return os2::fs::UserProfileDefaults(); };
            std::shared_ptr<ProfileStore> store;
            // Reading the user or system profile makes no file yet.
            if ((*rc = OpenStore(path, false, defaults, &store))) {
                // Only the file name is noted here; the public call records the code itself, from
                // *rc, through Fail.
                lastErrorFile = path;
                return nullptr;
            }
            // Replaced only after a successful open, so a failure leaves the earlier store and its
            // path in place.
            slot = store;
            slotPath = path;
        }
        return slot;
    }
    auto store = h.table.Find(hini);
    if (!store) *rc = ERROR_INVALID_HANDLE;
    return store;
}

std::optional<std::string> QueryValue(HINI hini, PCSZ app, PCSZ key, APIRET* rc) {
    auto store = StoreOf(hini, rc);
    if (!store) return std::nullopt;
    auto value = store->Query(app, key, rc);
    // Only a missing entry leads on to the system profile; other errors of the user profile are
    // reported as they are. StoreOf has released the mutex by now, so calling it again does not
    // lock it twice.
    if (!value && hini == HINI_PROFILE && *rc == ERROR_FILE_NOT_FOUND) {
        if (auto sys = StoreOf(HINI_SYSTEMPROFILE, rc)) value = sys->Query(app, key, rc);
    }
    if (!value && *rc != ERROR_FILE_NOT_FOUND) lastErrorFile = store->Path();
    return value;
}

// The NUL-separated list of application or key names, with a final NUL.
std::optional<std::string> NameList(HINI hini, PCSZ app, APIRET* rc) {
    auto store = StoreOf(hini, rc);
    if (!store) return std::nullopt;
    // Without an application the list holds application names, otherwise the keys of that one. For
    // HINI_PROFILE only the user profile is listed.
    std::vector<std::string> names = app ? store->Keys(app, rc) : store->Apps(rc);
    if (*rc) return std::nullopt;
    // An application without keys is reported as missing, but a profile without applications gives
    // a list of just the final NUL.
    if (app && names.empty()) {
        *rc = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    std::string list;
    // The names "A" and "BC" give A, NUL, B, C, NUL and the final NUL, 6 bytes in all.
    for (auto& n : names) list += n + '\0';
    list += '\0';
    return list;
}

}  // namespace

namespace os2 {

APIRET PrfLastError() { return lastError; }

// Words the calling thread's last error without clearing it, so it must be read before the next
// profile call, which resets the code.
std::string PrfLastErrorText() {
    std::string file = lastErrorFile.empty() ? "the profile" : "\"" + lastErrorFile + "\"";
    switch (lastError) {
    case NO_ERROR: return "";
    case ERROR_INVALID_DATA: return file + " is damaged and cannot be read";
    case ERROR_BAD_FORMAT: return file + " is not a profile";
    case ERROR_FILE_NOT_FOUND: return "the entry is not in " + file;
    case ERROR_INVALID_HANDLE: return "the profile handle is not open";
    case ERROR_ACCESS_DENIED: return file + " cannot be opened: access denied";
    case ERROR_PATH_NOT_FOUND: return "the folder of " + file + " cannot be found";
    case ERROR_DISK_FULL: return file + " cannot be written: the disk is full";
    default: return file + " cannot be used (error " + std::to_string(lastError) + ")";
    }
}

}  // namespace os2

extern "C" {

HINI APIENTRY PrfOpenProfile(HAB, PCSZ pszFileName) {
    lastError = NO_ERROR;
    if (!pszFileName || !*pszFileName) return Fail(ERROR_INVALID_PARAMETER), NULLHANDLE;
    std::string name = pszFileName, path;
    // A bare file name belongs to the configuration folder and is used exactly as written; a name
    // with a drive or folder goes through ResolvePath, which also matches case.
    if (name.find_first_of("\\/:") == std::string::npos) {
        std::string dir = os2::ConfigDir();
        if (dir.empty()) return Fail(ERROR_PATH_NOT_FOUND, name), NULLHANDLE;
        path = dir + "/" + name;
    } else if (APIRET rc = os2::fs::ResolvePath(pszFileName, &path)) {
        return Fail(rc, name), NULLHANDLE;
    }
    auto& h = TheHandles();
    std::shared_ptr<ProfileStore> store;
    {
        std::lock_guard lock(h.mutex);
        // Unlike the user and system profiles in StoreOf, this asks for the file to be created.
        if (APIRET rc = OpenStore(path, true, nullptr, &store)) return Fail(rc, path), NULLHANDLE;
    }
    return h.table.Add(store);
}

BOOL APIENTRY PrfCloseProfile(HINI hini) {
    lastError = NO_ERROR;
    // These handles are constants outside the table and stay usable throughout, so they cannot be
    // closed.
    if (hini == HINI_USERPROFILE || hini == HINI_SYSTEMPROFILE || hini == HINI_PROFILE) return Fail(ERROR_INVALID_HANDLE);
    return TheHandles().table.Remove(hini) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength) {
    lastError = NO_ERROR;
    if (!pulBufferLength) return Fail(ERROR_INVALID_PARAMETER);
    APIRET rc = NO_ERROR;
    // A null application lists the applications even when a key is given; a null key lists the
    // keys.
    std::optional<std::string> value = pszKey && pszApp ? QueryValue(hini, pszApp, pszKey, &rc) : NameList(hini, pszApp, &rc);
    if (!value) {
        *pulBufferLength = 0;
        return Fail(rc, lastErrorFile);
    }
    // A short buffer still gets the first part of the value, and the call then fails with
    // ERROR_BUFFER_OVERFLOW. The length returned is what was copied, not what is needed;
    // PrfQueryProfileSize tells that.
    ULONG n = std::min<ULONG>(*pulBufferLength, static_cast<ULONG>(value->size()));
    if (n && !pBuffer) return Fail(ERROR_INVALID_PARAMETER);
    if (n) std::memcpy(pBuffer, value->data(), n);
    *pulBufferLength = n;
    return n == value->size() ? TRUE : Fail(ERROR_BUFFER_OVERFLOW);
}

// Selects the data just as PrfQueryProfileData does, so its result is the buffer size that call
// needs. Text stored by PrfWriteProfileString includes its NUL: "abc" counts 4.
BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
    lastError = NO_ERROR;
    if (!pulReqLen) return Fail(ERROR_INVALID_PARAMETER);
    APIRET rc = NO_ERROR;
    std::optional<std::string> value = pszKey && pszApp ? QueryValue(hini, pszApp, pszKey, &rc) : NameList(hini, pszApp, &rc);
    if (!value) {
        *pulReqLen = 0;
        return Fail(rc, lastErrorFile);
    }
    *pulReqLen = static_cast<ULONG>(value->size());
    return TRUE;
}

ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                                     ULONG cchBufferMax) {
    lastError = NO_ERROR;
    if (!pBuffer || cchBufferMax == 0) return Fail(ERROR_INVALID_PARAMETER), 0;
    auto out = static_cast<char*>(pBuffer);
    APIRET rc = NO_ERROR;
    if (!pszKey || !pszApp) {
        auto list = NameList(hini, pszApp, &rc);
        if (!list) return Fail(rc), 0;
        ULONG n = std::min<ULONG>(cchBufferMax, static_cast<ULONG>(list->size()));
        std::memcpy(out, list->data(), n);
        // A cut list is ended by overwriting its last byte, so it may close with a single NUL in
        // the middle of a name. n is at least 1 here, as a zero-sized buffer was refused above.
        if (n < list->size()) out[n - 1] = '\0';
        return n;
    }
    auto value = QueryValue(hini, pszApp, pszKey, &rc);
    std::string text;
    if (value) {
        // Stored data may hold several strings or lack a NUL; the text ends at the first NUL, or
        // with the data.
        text = value->substr(0, value->find('\0'));
    } else if (pszDefault) {
        // The default answers for any failed query, not just a missing entry, and Fail is then not
        // called.
        text = pszDefault;
    } else {
        return Fail(rc), 0;
    }
    // Keeps one byte for the NUL, which the result counts: "HELLO" in a buffer of 4 gives "HEL"
    // and returns 4.
    ULONG n = std::min<ULONG>(cchBufferMax - 1, static_cast<ULONG>(text.size()));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n + 1;
}

LONG APIENTRY PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault) {
    lastError = NO_ERROR;
    if (!pszApp || !pszKey) return Fail(ERROR_INVALID_PARAMETER), sDefault;
    APIRET rc = NO_ERROR;
    auto value = QueryValue(hini, pszApp, pszKey, &rc);
    if (!value) return Fail(rc), sDefault;
    std::string text = value->substr(0, value->find('\0'));
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Text without a leading number or outside 32 bits gives the default with no error recorded;
    // the explicit limits matter where long has 64 bits. Trailing text is ignored, so "12abc"
    // gives 12.
    if (end == text.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return sDefault;
    return static_cast<LONG>(v);
}

BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen) {
    lastError = NO_ERROR;
    if (!pszApp || !*pszApp) return Fail(ERROR_INVALID_PARAMETER);
    if (pszKey && !*pszKey) return Fail(ERROR_INVALID_PARAMETER);
    APIRET rc = NO_ERROR;
    auto store = StoreOf(hini, &rc);
    if (!store) return Fail(rc, lastErrorFile);
    std::string key = pszKey ? pszKey : "";
    std::string value = pData ? std::string(static_cast<const char*>(pData), cchDataLen) : "";
    if (std::strlen(pszApp) > 0xFFFF || key.size() > 0xFFFF) return Fail(ERROR_INVALID_PARAMETER);
    // Null pointers are passed on as null, so the store can tell an absent key or value from an
    // empty one. Data of length 0 at a valid address is thus an empty value.
    rc = store->Write(pszApp, pszKey ? &key : nullptr, pData ? &value : nullptr);
    return rc == NO_ERROR ? TRUE : Fail(rc, store->Path());
}

BOOL APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
    // The NUL is stored with the text, so "abc" is written as 4 bytes; null data stays null with
    // length 0.
    return PrfWriteProfileData(hini, pszApp, pszKey, pszData, pszData ? static_cast<ULONG>(std::strlen(pszData) + 1) : 0);
}

}
