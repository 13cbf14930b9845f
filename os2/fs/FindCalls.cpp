// DosFindFirst, DosFindNext, DosFindClose: a search takes a sorted snapshot
// of the matching entries of one folder and hands them out in buffers of
// level 1 (FILEFINDBUF3), 2 (FILEFINDBUF4 with the EA list size) or 3 (the
// EAs a GEA2LIST names, in place of cbList).
#include "os2/fs/EaLists.h"
#include "os2/fs/EaStore.h"
#include "os2/fs/FileStatus.h"
#include "os2/fs/PathNames.h"
#include "os2/internal/WildcardMatch.h"
#include "os2/dosea.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/HandleTable.h"
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace os2::fs;

struct Found {
    std::string name;
    std::string path;
    FILESTATUS3 status;
};

// One open search.
struct Search {
    std::mutex mutex;  // guards next: a handle used by two threads at once
    std::vector<Found> entries;
    size_t next = 0;
    ULONG level = FIL_STANDARD;
};

os2::HandleTable<Search>& Searches() {
    static os2::HandleTable<Search> table(2);  // 1 is HDIR_SYSTEM
    return table;
}
std::mutex systemMutex;
std::shared_ptr<Search> systemSearch;  // HDIR_SYSTEM, guarded by systemMutex

std::shared_ptr<Search> FindSearch(HDIR h) {
    if (h == HDIR_SYSTEM) {
        std::lock_guard lock(systemMutex);
        return systemSearch;
    }
    return Searches().Find(h);
}

bool Allowed(ULONG attr, ULONG flAttribute) {
    ULONG may = flAttribute & 0xFF, must = (flAttribute >> 8) & 0xFF;
    if ((attr & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY)) & ~may) return false;
    return (attr & must) == must;
}

bool Listable(const std::string& name, bool root) {
    if (IsFallbackStoreName(name) || name.compare(0, 9, ".os2copy.") == 0) return false;
    return !(root && (name == "." || name == ".."));
}

// A pattern without wildcards that names an entry exactly: that entry
// alone, found without reading the folder (a path's own EA size or status
// is asked for once per file, in folders of any size). Any other name,
// including one that exists only in another case, is left to the scan.
bool CollectExact(const std::string& dir, bool root, const std::string& pattern, ULONG flAttribute,
                  std::vector<Found>* out) {
    if (pattern.find_first_of("*?") != std::string::npos || pattern.back() == '.' || !Listable(pattern, root)) return false;
    Found f;
    f.name = pattern;
    f.path = (root ? "" : dir) + "/" + pattern;
    if (QueryStatus3(f.path, -1, &f.status) != NO_ERROR) return false;
    if (!Allowed(f.status.attrFile, flAttribute)) return false;
    out->push_back(std::move(f));
    return true;
}

APIRET Collect(PCSZ spec, ULONG flAttribute, std::vector<Found>* out) {
    if (!spec || !*spec) return ERROR_INVALID_NAME;
    std::string text = spec;
    size_t sep = text.find_last_of("\\/");
    std::string dirName, pattern;
    if (sep == std::string::npos) {
        bool drive = text.size() >= 2 && text[1] == ':';
        dirName = drive ? text.substr(0, 2) : ".";
        pattern = drive ? text.substr(2) : text;
    } else {
        dirName = text.substr(0, sep + 1);
        pattern = text.substr(sep + 1);
    }
    if (pattern.empty()) return ERROR_INVALID_NAME;
    if (text.size() >= CCHMAXPATH) return ERROR_FILENAME_EXCED_RANGE;
    std::string dir;
    if (APIRET rc = ResolvePath(dirName.c_str(), &dir)) return rc;
    bool root = dir == "/";
    if (CollectExact(dir, root, pattern, flAttribute, out)) return NO_ERROR;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return ERROR_PATH_NOT_FOUND;
    ULONG must = (flAttribute >> 8) & 0xFF;
    while (dirent* e = ::readdir(d)) {
        // A search for folders only need not look at what the folder's own
        // listing already says is something else.
        if ((must & FILE_DIRECTORY) && e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
        std::string name = e->d_name;
        if (!Listable(name, root)) continue;
        if (!WildcardMatch(pattern, name)) continue;
        Found f;
        f.name = name;
        f.path = (root ? "" : dir) + "/" + name;
        if (QueryStatus3At(::dirfd(d), e->d_name, f.path, &f.status) != NO_ERROR) continue;  // vanished meanwhile
        if (!Allowed(f.status.attrFile, flAttribute)) continue;
        out->push_back(std::move(f));
    }
    ::closedir(d);
    std::sort(out->begin(), out->end(), [](const Found& a, const Found& b) {
        int c = ::strcasecmp(a.name.c_str(), b.name.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
    });
    return out->empty() ? ERROR_NO_MORE_FILES : NO_ERROR;
}

ULONG Align4(ULONG n) { return (n + 3) & ~3u; }

// Writes one entry at `at`; its size, or 0 when it does not fit.
ULONG WriteEntry(const Found& f, ULONG level, PGEA2LIST gea, unsigned char* at, ULONG room) {
    size_t nameLen = std::min<size_t>(f.name.size(), 255);
    constexpr ULONG kFixed = offsetof(FILEFINDBUF3, cchName);  // up to attrFile
    std::vector<Ea> eas;
    ULONG middle = 0;  // cbList or the FEA2LIST
    if (level == FIL_QUERYEASIZE) {
        middle = 4;
        if (ListEas(f.path, &eas) != NO_ERROR) eas.clear();
    } else if (level == FIL_QUERYEASFROMLIST) {
        std::vector<std::string> names;
        ULONG oError;
        std::vector<Ea> all;
        if (gea && ParseGeaList(gea, &names, &oError) == NO_ERROR) ListEas(f.path, &all);
        for (auto& n : names) {
            Ea ea{n, 0, ""};
            for (auto& e : all)
                if (::strcasecmp(e.name.c_str(), n.c_str()) == 0) ea = e;
            eas.push_back(ea);
        }
        middle = FeaListSize(eas);
    }
    ULONG size = kFixed + middle + 1 + static_cast<ULONG>(nameLen) + 1;
    if (size > room) return 0;
    std::memset(at, 0, size);
    std::memcpy(at + 4, &f.status, offsetof(FILESTATUS3, cbFile));  // the six stamps
    std::memcpy(at + 16, &f.status.cbFile, 12);                       // sizes and attributes
    if (level == FIL_QUERYEASIZE) {
        ULONG cbList = FeaListSize(eas);
        std::memcpy(at + kFixed, &cbList, 4);
    } else if (level == FIL_QUERYEASFROMLIST) {
        WriteFeaList(eas, at + kFixed, middle);
    }
    at[kFixed + middle] = static_cast<unsigned char>(nameLen);
    std::memcpy(at + kFixed + middle + 1, f.name.data(), nameLen);
    return size;
}

APIRET Fill(Search& s, PVOID buffer, ULONG cb, PULONG count) {
    std::lock_guard lock(s.mutex);
    if (s.next >= s.entries.size()) return ERROR_NO_MORE_FILES;
    auto base = static_cast<unsigned char*>(buffer);
    PGEA2LIST gea = nullptr;
    ULONG at = 0;
    if (s.level == FIL_QUERYEASFROMLIST) {
        // Level 3 buffers start with the EAOP2 that names the EAs.
        if (cb < sizeof(EAOP2)) return ERROR_BUFFER_OVERFLOW;
        EAOP2 op;
        std::memcpy(&op, base, sizeof op);
        gea = op.fpGEA2List;
        at = sizeof(EAOP2);
    }
    ULONG wanted = *count, given = 0, previous = 0;
    while (given < wanted && s.next < s.entries.size()) {
        ULONG start = given ? Align4(at) : at;
        if (start >= cb) break;
        ULONG size = WriteEntry(s.entries[s.next], s.level, gea, base + start, cb - start);
        if (size == 0) break;
        if (given) {
            ULONG offset = start - previous;
            std::memcpy(base + previous, &offset, 4);
        }
        previous = start;
        at = start + size;
        ++given;
        ++s.next;
    }
    if (given == 0) return ERROR_BUFFER_OVERFLOW;
    *count = given;
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                             PULONG pcFileNames, ULONG ulInfoLevel) {
    if (!phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0) return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel < FIL_STANDARD || ulInfoLevel > FIL_QUERYEASFROMLIST) return ERROR_INVALID_LEVEL;
    if (*phdir != HDIR_CREATE && *phdir != HDIR_SYSTEM && !Searches().Find(*phdir)) return ERROR_INVALID_HANDLE;
    auto search = std::make_shared<Search>();
    search->level = ulInfoLevel;
    if (APIRET rc = Collect(pszFileSpec, flAttribute, &search->entries)) return rc;
    ULONG count = *pcFileNames;
    if (APIRET rc = Fill(*search, pfindbuf, cbBuf, &count)) return rc;
    *pcFileNames = count;
    if (*phdir == HDIR_SYSTEM) {
        std::lock_guard lock(systemMutex);
        systemSearch = search;
    } else if (*phdir == HDIR_CREATE) {
        *phdir = Searches().Add(search);
    } else {
        // Reusing an open handle ends its old search.
        Searches().Remove(*phdir);
        Searches().Put(*phdir, search);
    }
    return NO_ERROR;
}

APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
    if (!pfindbuf || !pcFilenames || *pcFilenames == 0) return ERROR_INVALID_PARAMETER;
    auto search = FindSearch(hDir);
    if (!search) return ERROR_INVALID_HANDLE;
    ULONG count = *pcFilenames;
    APIRET rc = Fill(*search, pfindbuf, cbfindbuf, &count);
    *pcFilenames = rc == NO_ERROR ? count : 0;
    return rc;
}

APIRET APIENTRY DosFindClose(HDIR hDir) {
    if (hDir == HDIR_SYSTEM) {
        std::lock_guard lock(systemMutex);
        if (!systemSearch) return ERROR_INVALID_HANDLE;
        systemSearch.reset();
        return NO_ERROR;
    }
    return Searches().Remove(hDir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

}
