// DosQueryAppType: what kind of program a file is, read from its
// executable header. The platform knows the headers of its own program
// formats: a DOS "MZ" header alone (DOS program), one pointing to an "NE"
// header (16-bit OS/2 or Windows program or library), an "LX" header
// (32-bit OS/2 program, library or device driver) or an "LE" header
// (virtual device driver); a ".COM" file without a header is a DOS
// program. Every other file, Linux programs included, has no type.
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/PathNames.h"
#include "os2/fs/SysCalls.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace os2::fs;

ULONG Word(const unsigned char* p) { return ULONG(p[0] | (p[1] << 8)); }
ULONG Long(const unsigned char* p) { return Word(p) | (Word(p + 2) << 16); }

bool EndsWith(const std::string& name, const char* ext) {
    size_t n = std::strlen(ext);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

// The flags of a 16-bit "NE" header.
ULONG NewExecutableType(const unsigned char* ne) {
    ULONG flags = Word(ne + 0x0C);
    ULONG targetOs = ne[0x36];
    if (targetOs == 2 || targetOs == 4) {  // Windows
        ULONG version = (ULONG(ne[0x3F]) << 8) | ne[0x3E];
        if (version >= 0x030A) return FAPPTYP_WINDOWSPROT31;
        if (version >= 0x0300) return FAPPTYP_WINDOWSPROT;
        return FAPPTYP_WINDOWSREAL;
    }
    ULONG type = (flags >> 8) & 0x7;
    if (flags & 0x8000) type = FAPPTYP_DLL;
    // A program that may also run in real mode uses the family API: bound.
    if (!(flags & 0x0008) && !(flags & 0x8000)) type |= FAPPTYP_BOUND;
    return type;
}

// The flags of a 32-bit "LX" header.
ULONG LinearExecutableType(const unsigned char* lx) {
    ULONG flags = Long(lx + 0x10);
    switch (flags & 0x38000) {
        case 0x08000: return FAPPTYP_32BIT | FAPPTYP_DLL;
        case 0x18000: return FAPPTYP_32BIT | FAPPTYP_PROTDLL;
        case 0x20000: return FAPPTYP_PHYSDRV;
        case 0x28000: return FAPPTYP_VIRTDRV;
        default: return FAPPTYP_32BIT | ((flags >> 8) & 0x7);
    }
}

APIRET TypeOfFile(int fd, const std::string& path, ULONG* type) {
    unsigned char head[64] = {};
    ssize_t got = ReadFull(fd, head, sizeof head);
    if (got < 0) return ErrnoToApiret(errno);
    if (got < 2 || head[0] != 'M' || head[1] != 'Z') {
        if (!EndsWith(path, ".COM")) return ERROR_INVALID_EXE_SIGNATURE;
        *type = FAPPTYP_DOS;
        return NO_ERROR;
    }
    *type = FAPPTYP_DOS;
    ULONG newHeader = got >= 64 ? Long(head + 0x3C) : 0;
    if (newHeader < 64 || newHeader > 0x100000) return NO_ERROR;
    unsigned char next[0x40] = {};
    if (::lseek(fd, off_t(newHeader), SEEK_SET) < 0 || ReadFull(fd, next, sizeof next) != ssize_t(sizeof next))
        return NO_ERROR;
    if (next[0] == 'N' && next[1] == 'E') *type = NewExecutableType(next);
    else if (next[0] == 'L' && next[1] == 'X') *type = LinearExecutableType(next);
    else if (next[0] == 'L' && next[1] == 'E') *type = FAPPTYP_VIRTDRV;
    return NO_ERROR;
}

}  // namespace

extern "C" APIRET APIENTRY DosQueryAppType(PCSZ pszName, PULONG pFlags) {
    if (!pszName || !*pszName || !pFlags) return ERROR_INVALID_PARAMETER;
    *pFlags = FAPPTYP_NOTSPEC;
    std::string path;
    if (APIRET rc = ResolvePath(pszName, &path)) return rc;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // A name without an extension is a program's ".EXE".
        std::string base = BaseNameOf(path);
        if (base.find('.') != std::string::npos) return MissingCode(path);
        std::string exe;
        if (ResolvePath((std::string(pszName) + ".EXE").c_str(), &exe) != NO_ERROR || ::stat(exe.c_str(), &st) != 0)
            return MissingCode(path);
        path = exe;
    }
    if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    UniqueFd fd(OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid()) return ErrnoToApiret(errno);
    ULONG type = FAPPTYP_NOTSPEC;
    APIRET rc = TypeOfFile(fd.Get(), path, &type);
    if (rc == NO_ERROR) *pFlags = type;
    return rc;
}
