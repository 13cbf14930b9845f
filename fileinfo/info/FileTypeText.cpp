// The file type texts of the file information dialog: the kind of program
// a file is, by its executable header and extension, and the desktop
// shell's association type of its extension in the user profile.
#include "fileinfo/info/FileInfo.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/prf.h"
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace tw::info {
namespace {

enum Ext { Any, ComExe, Exe, Bat, Dll, Cmd };
// One rule of the table: the flags must equal a listed value exactly, not just contain its bits,
// and the extension must fit too.
struct TypeRow {
    int group;
    ULONG flags;  // 0xFFFFFFFF: any flags
    ULONG also;   // a second value the flags may have (0: none)
    Ext ext;
    const char* text;
};
constexpr ULONG kAnyFlags = 0xFFFFFFFF;
// At most one row of a group is used, and the first match wins. The rows of a group must stay
// together, because GetAppTypeText remembers only the last group that matched.
const TypeRow kTypeRows[19] = {
    {1, 0x0020, 0, ComExe, "DOS executable"},
    {1, kAnyFlags, 0, Bat, "DOS batch"},
    {2, 0x0001, 0, ComExe, "OS/2 full screen only, 16-bit"},
    {2, 0x4001, 0, ComExe, "OS/2 full screen only, 32-bit"},
    {2, 0x400A, 0, ComExe, "OS/2 or DOS windowable, 32-bit"},
    {2, 0x000A, 0, ComExe, "OS/2 or DOS windowable, 16-bit"},
    {2, 0x0008, 0, ComExe, "OS/2 or DOS full screen, 16-bit"},
    {2, 0x4002, 0, ComExe, "OS/2 windowable, 32-bit"},
    {2, 0x0002, 0, ComExe, "OS/2 windowable, 16-bit"},
    {3, 0x0400, 0, Exe, "Windows 3.0 Protected Mode"},
    {3, 0x1000, 0, Exe, "Windows 3.1 Protected Mode"},
    {3, 0x0200, 0, Exe, "Windows Real Mode - Not Supported"},
    {4, 0x4003, 0, ComExe, "OS/2 PM, 32-bit"},
    {4, 0x0003, 0, ComExe, "OS/2 PM, 16-bit"},
    {4, 0x4010, 0x4100, Dll, "Dynamic Link Library, 32-bit"},
    {4, 0x0010, 0, Dll, "Dynamic Link Library, 16-bit"},
    {4, 0x0040, 0, Any, "Physical Device Driver"},
    {4, 0x0080, 0, Any, "Virtual Device Driver"},
    {4, kAnyFlags, 0, Cmd, "OS/2 Command File"},
};

// Compares without regard to case; the extension is passed without its dot.
bool ExtMatches(Ext want, const std::string& ext) {
    auto is = [&](const char* e) { return strcasecmp(ext.c_str(), e) == 0; };
    switch (want) {
        case Any: return true;
        case ComExe: return is("COM") || is("EXE");
        case Exe: return is("EXE");
        case Bat: return is("BAT");
        case Dll: return is("DLL");
        case Cmd: return is("CMD");
    }
    return false;
}

// Changes only a to z and leaves other bytes alone, whatever the locale.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

std::string ProfileText(const char* app, const char* key, ULONG cap) {
    std::string buf(cap, '\0');
    ULONG len = cap;
    PrfQueryProfileData(HINI_USERPROFILE, app, key, buf.data(), &len);  // a longer value gives its first bytes
    // The returned length is held to the buffer size. Dropping the zeros at the end lets values be
    // compared as strings, and a read that wrote nothing ends up as an empty string.
    buf.resize(std::min(len, cap));
    while (!buf.empty() && buf.back() == 0) buf.pop_back();
    return buf;
}

bool KeyExists(const char* app, const char* key) {
    ULONG len = 0;
    return PrfQueryProfileSize(HINI_USERPROFILE, app, key, &len) && len > 0;
}

}  // namespace

// Appends to text and does not clear it, so the caller passes an empty string to get the program
// kind alone.
void GetAppTypeText(const char* path, std::string* text) {
    std::string ext = path;
    size_t dot = ext.find_last_of('.');
    ext = dot == std::string::npos ? std::string() : ext.substr(dot + 1);
    // A quoted path leaves a quote on the extension, as in exe", which would match no row.
    if (!ext.empty() && ext.front() == '"') ext.erase(0, 1);
    if (!ext.empty() && ext.back() == '"') ext.pop_back();
    ULONG flags = 0;
    // A failed query still allows the rows that accept any flags, so a BAT or CMD file is
    // recognized by its extension alone.
    if (DosQueryAppType(path, &flags) != NO_ERROR) flags = 0;
    int doneGroup = 0;
    for (const TypeRow& row : kTypeRows) {
        if (row.group == doneGroup) continue;
        bool flagsMatch = row.flags == kAnyFlags || flags == row.flags || (row.also && flags == row.also);
        if (flagsMatch && ExtMatches(row.ext, ext)) {
            text->append(row.text);
            doneGroup = row.group;
        }
    }
}

// Works in two steps: the file name leads to a filter value in the profile, then the type whose
// data equals that value is looked up. When it returns false, *type is unchanged.
bool QueryAssocType(const char* path, std::string* type) {
    std::string name = path;
    size_t cut = name.find_last_of("\\/");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    name = Upper(name);
    size_t firstDot = name.find('.'), lastDot = name.find_last_of('.');
    if (firstDot == std::string::npos) return false;
    // For A.TAR.GZ this is GZ, while the first key below starts at the first dot and becomes
    // *.TAR.GZ.
    std::string ext = name.substr(lastDot + 1);
    // From the character before the first dot on, that character made "*"
    // (README.TXT: *.TXT), then *TXT, .TXT and the whole name.
    std::string keys[4] = {firstDot > 0 ? "*" + name.substr(firstDot) : std::string(), "*" + ext, "." + ext, name};
    std::string filter;
    for (const std::string& key : keys)
        if (!key.empty() && KeyExists("PMWP_ASSOC_FILTER", key.c_str())) {
            filter = ProfileText("PMWP_ASSOC_FILTER", key.c_str(), 64);
            break;
        }
    if (filter.empty()) return false;
    // Takes the decimal number at the start of the value. Zero, which also results when there is
    // no number, is ruled out below so that it cannot equal a failed object lookup.
    ULONG first = ULONG(std::strtoul(filter.c_str(), nullptr, 10));
    if (first != 0 && first == WinQueryObject("<WP_SYSED>") && ProfileText("PMWP_ASSOC_TYPE", "Plain Text", 64) == filter) {
        *type = "Plain Text";
        return true;
    }
    // A type named like the extension is tried before the longer search through all types.
    if (ProfileText("PMWP_ASSOC_TYPE", ext.c_str(), 64) == filter) {
        *type = ext;
        return true;
    }
    // The keys of the application, zero-separated, ended by an empty one.
    std::string list(2048, '\0');
    // A null key asks for the names of all keys instead of one value.
    ULONG len = PrfQueryProfileString(HINI_USERPROFILE, "PMWP_ASSOC_TYPE", nullptr, nullptr, list.data(), ULONG(list.size()));
    if (len == 0) return false;
    list.resize(std::min<ULONG>(len, 2048));
    size_t at = 0;
    // With "Bitmap" and "Icon" in the list, at goes from 0 to 7 to 12, where the empty name ends
    // the loop. No more than 80 names are tried.
    for (int tried = 0; tried < 80 && at < list.size() && list[at]; ++tried) {
        // The bounded length keeps a last name that was cut off by the buffer from being read past
        // its end.
        std::string key(list.c_str() + at, strnlen(list.c_str() + at, list.size() - at));
        at += key.size() + 1;
        std::string data = ProfileText("PMWP_ASSOC_TYPE", key.c_str(), 64);
        if (!data.empty() && data == filter) {
            *type = key;
            return true;
        }
    }
    return false;
}

}  // namespace tw::info
