// Modules over dlopen. Platform module names map to shared libraries of
// our build ("TARNCORE" -> libtarncore.so); a handle stays the same for
// every load of a module and the library goes at its last free.
#include "os2/internal/ResourceRegistry.h"
#include "os2/doscalls.h"
#include "os2/internal/DriveTable.h"
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A module name is turned into a resolved library path by FindLibrary, and that path decides
// whether two requests mean the same module. DosLoadModule opens a library once and counts further
// loads on the same handle; DosFreeModule closes it when the count reaches zero. The query calls
// go between names, handles, paths and code addresses without changing the count. The handle table
// is shared by all threads and used under modulesMutex, while the file search runs before the lock
// is taken.
struct Module {
    void* library = nullptr;
    std::string path;
    ULONG loads = 0;
};

std::mutex modulesMutex;  // guards the table
std::map<HMODULE, Module>& Table() {
    static auto* table = new std::map<HMODULE, Module>;
    return *table;
}
// Starts at 1 because 0 stands for the running program and also means "not loaded" in FindLoaded.
HMODULE nextHandle = 1;

std::string ProgramDir() {
    char exe[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string path(exe, size_t(n));
    return path.substr(0, path.find_last_of('/'));
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Links and ".." parts are resolved so that FindLoaded can compare plain strings; two routes to
// one file then share a handle. If resolving fails, the path is used as given.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The library file for a module name, or empty.
std::string FindLibrary(const std::string& name) {
    std::string host = name;
    // A name with a path or drive is taken at its word, and no directory is searched. One that
    // starts with '/' is already a host path; others go through the drive mapping.
    if (host.find_first_of("/\\:") != std::string::npos) {
        if (host[0] != '/') host = os2::LinuxPathOf(host);
        return !host.empty() && Exists(host) ? RealPath(host) : std::string();
    }
    std::string base = host;
    for (char& c : base) c = char(std::tolower(static_cast<unsigned char>(c)));
    // "TARNCORE.DLL" becomes "tarncore", which is then looked for as "libtarncore.so" and
    // "tarncore.so". The lower-casing means that a library file with capitals in its name is not
    // found by a bare name.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dll") == 0) base.resize(base.size() - 4);
    std::vector<std::string> files;
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0) files.push_back(base);
    else files = {"lib" + base + ".so", base + ".so"};
    std::vector<std::string> dirs;
    if (const char* extra = std::getenv("TW_MODULE_PATH")) {
        std::string list = extra;
        size_t start = 0;
        // Splits the list at colons and skips empty pieces: "/x::/y" gives "/x" and "/y". After
        // the last piece start is one past the size, which ends the loop.
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) dirs.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    std::string programDir = ProgramDir();
    // The order is the priority: TW_MODULE_PATH first, then the program's directory, then its lib
    // neighbour. Both file forms are tried in one directory before the next.
    dirs.push_back(programDir);
    dirs.push_back(programDir + "/../lib");
    for (auto& dir : dirs)
        for (auto& file : files)
            if (Exists(dir + "/" + file)) return RealPath(dir + "/" + file);
    return {};
}

void ReportName(PSZ pszName, ULONG cbName, const std::string& name) {
    if (!pszName || cbName == 0) return;
    // One byte is kept for the terminator, so a long name is cut rather than refused.
    size_t n = std::min<size_t>(name.size(), cbName - 1);
    std::memcpy(pszName, name.data(), n);
    pszName[n] = '\0';
}

// The caller holds modulesMutex.
HMODULE FindLoaded(const std::string& path) {
    for (auto& [handle, module] : Table())
        if (module.path == path) return handle;
    return 0;
}

void* LibraryOf(HMODULE hmod) {
    // Handle 0 opens the program itself, once, which also reaches symbols of the libraries loaded
    // with it. The caller holds modulesMutex.
    if (hmod == 0) {
        static void* self = dlopen(nullptr, RTLD_NOW);
        return self;
    }
    auto it = Table().find(hmod);
    return it == Table().end() ? nullptr : it->second.library;
}

}  // namespace

extern "C" {

// "TARNCORE", "C:\\TW\\TARNCORE.DLL" and "libtarncore.so" all name the
// module TARNCORE.
static std::string ResourceModuleName(const char* name) {
    std::string s(name);
    size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    size_t dot = s.find('.');
    bool file = dot != std::string::npos;
    if (file) s.erase(dot);
    // The "lib" prefix is dropped only when an extension showed that this was a file name.
    // "libtarncore.so" gives "tarncore", but a module called "LIBRARY" keeps its name.
    if (file && s.size() > 3 && s.compare(0, 3, "lib") == 0) s.erase(0, 3);
    return s;
}

APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod) {
    if (!pszModname || !*pszModname || !phmod) return ERROR_INVALID_PARAMETER;
    std::string path = FindLibrary(pszModname);
    if (path.empty()) {
        // Tells the caller which module failed; the name is reported as it was asked for.
        ReportName(pszName, cbName, pszModname);
        return ERROR_MOD_NOT_FOUND;
    }
    std::lock_guard lock(modulesMutex);
    if (HMODULE loaded = FindLoaded(path)) {
        // No second dlopen is made, so one dlclose at the last free is enough.
        ++Table()[loaded].loads;
        *phmod = loaded;
        return NO_ERROR;
    }
    // RTLD_NOW makes a library with unresolved functions fail here rather than at a later call.
    // RTLD_LOCAL keeps its symbols from serving other libraries, so they are reached through the
    // handle.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        ReportName(pszName, cbName, pszModname);
        return ERROR_BAD_EXE_FORMAT;
    }
    while (nextHandle == 0 || Table().count(nextHandle)) ++nextHandle;
    HMODULE handle = nextHandle++;
    Table()[handle] = {library, path, 1};
    // The module's resources are registered under its name when it loads;
    // tie the handle to that name so that loads by handle find them.
    os2::BindModuleHandle(handle, ResourceModuleName(pszModname).c_str());
    *phmod = handle;
    return NO_ERROR;
}

APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod) {
    if (!pszModname || !phmod) return ERROR_INVALID_PARAMETER;
    std::string path = FindLibrary(pszModname);
    std::lock_guard lock(modulesMutex);
    // Finds only modules loaded through this table and adds no load, so the handle lasts only as
    // long as someone else's load.
    HMODULE handle = path.empty() ? 0 : FindLoaded(path);
    if (!handle) return ERROR_MOD_NOT_FOUND;
    *phmod = handle;
    return NO_ERROR;
}

APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn) {
    if (!ppfn) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(modulesMutex);
    void* library = LibraryOf(hmod);
    if (!library) return ERROR_INVALID_HANDLE;
    std::string name;
    if (pszName) {
        name = pszName;
    } else {
        // An ordinal is turned into a name through a table that the library exports itself, and
        // the name is then looked up like any other. The table ends at ordinal 0, so 0 can never
        // be found.
        auto* table = static_cast<const OS2ORDINAL*>(dlsym(library, "Os2Ordinals"));
        if (!table) return ERROR_INVALID_ORDINAL;
        for (; table->ordinal; ++table)
            if (table->ordinal == ordinal) {
                name = table->name;
                break;
            }
        if (name.empty()) return ERROR_INVALID_ORDINAL;
    }
    void* symbol = dlsym(library, name.c_str());
    if (!symbol) return ERROR_PROC_NOT_FOUND;
    *ppfn = reinterpret_cast<PFN>(symbol);
    return NO_ERROR;
}

APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch) {
    if (!pch) return ERROR_INVALID_PARAMETER;
    std::string path;
    if (hmod == 0) {
        char exe[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return ERROR_INVALID_HANDLE;
        path.assign(exe, size_t(n));
    } else {
        std::lock_guard lock(modulesMutex);
        auto it = Table().find(hmod);
        if (it == Table().end()) return ERROR_INVALID_HANDLE;
        path = it->second.path;
    }
    // The path must fit with its terminator; otherwise nothing is written, unlike the cut in
    // ReportName.
    if (path.size() + 1 > cbName) return ERROR_BAD_LENGTH;
    std::memcpy(pch, path.c_str(), path.size() + 1);
    return NO_ERROR;
}

APIRET APIENTRY DosQueryModFromEIP(PHMODULE phMod, PULONG pObjNum, ULONG BuffLen, PCHAR pBuff, PULONG_PTR pOffset,
                                   ULONG_PTR Address) {
    if (!phMod || !pObjNum || !pBuff || !pOffset) return ERROR_INVALID_PARAMETER;
    Dl_info info{};
    // Fails for an address outside every mapped program or library, such as one on the heap.
    if (!dladdr(reinterpret_cast<void*>(Address), &info) || !info.dli_fname) return ERROR_INVALID_PARAMETER;
    std::string path = info.dli_fname;
    if (path.empty()) {
        char exe[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) path.assign(exe, size_t(n));
    }
    // Without a slash the search gives npos, and adding 1 wraps to 0, so the whole string is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() + 1 > BuffLen) return ERROR_BAD_LENGTH;
    std::memcpy(pBuff, name.c_str(), name.size() + 1);
    {
        // The path is resolved the same way as at load time, or the comparison would miss. Code
        // outside the table, the program included, gets handle 0.
        std::lock_guard lock(modulesMutex);
        *phMod = FindLoaded(RealPath(path));
    }
    *pObjNum = 0;
    *pOffset = Address - reinterpret_cast<ULONG_PTR>(info.dli_fbase);
    return NO_ERROR;
}

APIRET APIENTRY DosFreeModule(HMODULE hmod) {
    std::lock_guard lock(modulesMutex);
    auto it = Table().find(hmod);
    if (it == Table().end()) return ERROR_INVALID_HANDLE;
    // Earlier loads still hold the library. After the last free, function addresses from
    // DosQueryProcAddr must no longer be called, since the library may be unmapped.
    if (--it->second.loads > 0) return NO_ERROR;
    dlclose(it->second.library);
    Table().erase(it);
    return NO_ERROR;
}

}
