// The file dialog's view of the file system: drive-form paths, directory
// listings through DosFindFirst/DosFindNext and the .TYPE EA of a file.
#include "os2/dialogs/FileDialogState.h"
#include "os2/dosea.h"
#include "os2/errors.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace os2::dlg {

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

std::string CurrentDirOfDrive(char drive) {
    drive = char(std::toupper(UCHAR(drive)));
    if (drive < 'A' || drive > 'Z') return "";
    ULONG disk = 0, map = 0;
    DosQueryCurrentDisk(&disk, &map);
    // Bit 0 of the map stands for A, so drive C is tested at bit 2.
    if (!(map & (1u << (drive - 'A')))) return "";
    char buf[CCHMAXPATH] = {};
    ULONG cb = sizeof(buf);
    std::string root = std::string(1, drive) + ":\\";
    // DosQueryCurrentDir counts drives from 1 and gives the directory without drive or leading
    // backslash, so "OS2\APPS" on C becomes "C:\OS2\APPS". If the query fails, the root stands in.
    if (DosQueryCurrentDir(ULONG(drive - 'A' + 1), reinterpret_cast<PBYTE>(buf), &cb) != NO_ERROR) return root;
    return root + buf;
}

std::string FullPathOf(const std::string& dir, const std::string& name) {
    std::string path;
    if (!name.empty() && name[0] == '/') {
        return "";  // Linux names are mapped by the caller
    } else if (name.size() >= 2 && name[1] == ':') {
        if (!std::isalpha(UCHAR(name[0]))) return "";
        // A drive without a backslash is relative to that drive's own current directory, not to
        // dir: with C at "C:\WORK", "C:a.txt" becomes "C:\WORK\a.txt".
        path = name.size() > 2 && name[2] == '\\' ? name : JoinPath(CurrentDirOfDrive(name[0]), name.substr(2));
    } else if (!name.empty() && name[0] == '\\') {
        // Only the drive is taken from dir: "\a" with dir "D:\x\y" gives "D:\a".
        path = dir.substr(0, 2) + name;
    } else {
        path = JoinPath(dir, name);
    }
    if (path.size() < 3 || path[1] != ':') return "";
    // Resolve "." and ".." by name, never above the root.
    std::vector<std::string> parts;
    // Index 3 is the first character after "C:\". Empty parts from doubled or trailing backslashes
    // are dropped, so "C:\a\\b\..\c\" leaves the parts a and c and yields "C:\a\c".
    size_t at = 3;
    while (at <= path.size()) {
        size_t end = path.find('\\', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        if (part == "..") { if (!parts.empty()) parts.pop_back(); }
        else if (!part.empty() && part != ".") parts.push_back(part);
        at = end + 1;
    }
    std::string out = std::string(1, char(std::toupper(UCHAR(path[0])))) + ":\\";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    // The limit is strict so that the path and its terminating zero fit a CCHMAXPATH buffer.
    return out.size() < CCHMAXPATH ? out : "";
}

bool IsDirectory(const std::string& path) {
    FILESTATUS3 st{};
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof(st)) == NO_ERROR && (st.attrFile & FILE_DIRECTORY);
}

bool Exists(const std::string& path) {
    FILESTATUS3 st{};
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof(st)) == NO_ERROR;
}

std::string ParentOf(const std::string& dir) {
    if (dir.size() <= 3) return dir;
    size_t slash = dir.find_last_of('\\');
    // In "C:\a" the last backslash is at index 2; cutting there would leave "C:", so the root
    // keeps its backslash.
    return slash <= 2 ? dir.substr(0, 3) : dir.substr(0, slash);
}

namespace {

// Runs one search and hands each found name with its attributes to f.
template <class F>
bool Search(const std::string& spec, ULONG attributes, F f) {
    HDIR h = HDIR_CREATE;
    alignas(4) unsigned char buf[16384];
    ULONG count = 64;
    APIRET rc = DosFindFirst(spec.c_str(), &h, attributes, buf, sizeof(buf), &count, FIL_STANDARD);
    // No match at all counts as success with an empty result, and there is no handle to close yet.
    if (rc == ERROR_NO_MORE_FILES) return true;
    if (rc != NO_ERROR) return false;
    while (rc == NO_ERROR) {
        size_t at = 0;
        for (ULONG i = 0; i < count; ++i) {
            auto* e = reinterpret_cast<FILEFINDBUF3*>(buf + at);
            f(std::string(e->achName, e->cchName), e->attrFile);
            // Offsets count from the current entry, not from the buffer start, and 0 marks the
            // last one.
            if (!e->oNextEntryOffset) break;
            at += e->oNextEntryOffset;
        }
        // The call overwrote count with the number of entries returned, so the request must be set
        // again before the next one.
        count = 64;
        rc = DosFindNext(h, buf, sizeof(buf), &count);
    }
    DosFindClose(h);
    return rc == ERROR_NO_MORE_FILES;
}

bool LessNoCase(const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    // Names that differ only in case fall back to a byte comparison, which puts "A" before "a" and
    // keeps the order the same from run to run.
    return c ? c < 0 : a < b;
}

}  // namespace

bool ListDirectory(const std::string& dir, const std::string& pattern, std::vector<std::string>* dirs,
                   std::vector<std::string>* files) {
    dirs->clear();
    files->clear();
    // Neither the hidden nor the system bit is given, so such entries stay out of both lists.
    bool ok = Search(JoinPath(dir, "*"), MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_READONLY | FILE_ARCHIVED,
                     [&](const std::string& name, ULONG) {
                         if (name != "." && name != "..") dirs->push_back(name);
                     });
    if (!ok) return false;
    ok = Search(JoinPath(dir, pattern.empty() ? "*" : pattern), FILE_READONLY | FILE_ARCHIVED,
                [&](const std::string& name, ULONG attr) {
                    if (!(attr & FILE_DIRECTORY)) files->push_back(name);
                });
    std::sort(dirs->begin(), dirs->end(), LessNoCase);
    std::sort(files->begin(), files->end(), LessNoCase);
    return ok;
}

std::vector<std::string> FileTypesOf(const std::string& path) {
    static const char kName[] = ".TYPE";
    alignas(4) unsigned char gea[sizeof(GEA2LIST) + sizeof(kName)] = {};
    auto* gl = reinterpret_cast<GEA2LIST*>(gea);
    gl->cbList = sizeof(gea);
    // The name length leaves out the terminating zero: 5 for ".TYPE".
    gl->list[0].cbName = BYTE(sizeof(kName) - 1);
    std::memcpy(gl->list[0].szName, kName, sizeof(kName));
    alignas(4) unsigned char fea[4096] = {};
    auto* fl = reinterpret_cast<FEA2LIST*>(fea);
    fl->cbList = sizeof(fea);
    EAOP2 op{gl, fl, 0};
    std::vector<std::string> types;
    if (DosQueryPathInfo(path.c_str(), FIL_QUERYEASFROMLIST, &op, sizeof(op)) != NO_ERROR) return types;
    const FEA2& e = fl->list[0];
    // The value follows the name and its zero. With szName at offset 8 and a 5-character name, it
    // starts at 14.
    size_t valueAt = offsetof(FEA2, szName) + e.cbName + 1;
    size_t end = std::min<size_t>(valueAt + e.cbValue, fl->cbList - offsetof(FEA2LIST, list));
    const unsigned char* v = reinterpret_cast<const unsigned char*>(&e);
    // Reads low byte first and yields 0 past the end, so a cut-off count or length ends the
    // parsing.
    auto u16 = [&](size_t at) { return at + 2 <= end ? USHORT(v[at] | (v[at + 1] << 8)) : USHORT(0); };
    // A file without the attribute still gets an entry, with a value length of 0.
    if (e.cbValue < 4) return types;
    USHORT kind = u16(valueAt);
    if (kind == EAT_ASCII) {
        size_t len = std::min<size_t>(u16(valueAt + 2), end - std::min(end, valueAt + 4));
        types.emplace_back(reinterpret_cast<const char*>(v + valueAt + 4), len);
    } else if (kind == EAT_MVMT) {
        // The type, code page and entry count take 2 bytes each, so entries start at 6. Each has 4
        // bytes of type and length before its data: a 10-byte text moves at by 14.
        size_t at = valueAt + 6;
        for (USHORT n = u16(valueAt + 4); n && at + 4 <= end; --n) {
            USHORT t = u16(at), len = u16(at + 2);
            if (at + 4 + len > end) break;
            if (t == EAT_ASCII) types.emplace_back(reinterpret_cast<const char*>(v + at + 4), len);
            at += 4 + len;
        }
    }
    return types;
}

std::vector<char> MappedDriveLetters() {
    ULONG disk = 0, map = 0;
    DosQueryCurrentDisk(&disk, &map);
    std::vector<char> letters;
    for (int i = 0; i < 26; ++i)
        if (map & (1u << i)) letters.push_back(char('A' + i));
    return letters;
}

}  // namespace os2::dlg
