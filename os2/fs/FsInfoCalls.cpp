// Drive information: space (FSIL_ALLOC), serial number and label
// (FSIL_VOLSER) and the file system attached to a drive.
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace {

// Maps a drive number to its letter: 0 is the current drive and 1 to 26 are A to Z, so 3 gives
// 'C'. A higher number gives 0, which DosQueryFSInfo turns into ERROR_INVALID_DRIVE.
char DriveLetter(ULONG disknum) {
    if (disknum == 0) return os2::CurrentDrive();
    return disknum <= 26 ? static_cast<char>('A' + disknum - 1) : 0;
}

// Saturates instead of wrapping: 2^32 units would otherwise be reported as 0.
ULONG Clamp(unsigned long long v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(v); }

// The drive table's name wins; the mounted file system is asked only when there is none, and
// "LINUX" covers a root that statfs cannot examine.
std::string FsNameOf(char drive) {
    std::string name = os2::DriveFsName(drive);
    if (!name.empty()) return name;
    name = os2::LinuxFileSystemName(os2::DriveRoot(drive));
    return name.empty() ? "LINUX" : name;
}

}  // namespace

std::string os2::LinuxFileSystemName(const std::string& linuxPath) {
    struct statfs st;
    // A failed query gives "", an unlisted type "LINUX", so a caller can tell the two apart.
    if (linuxPath.empty() || ::statfs(linuxPath.c_str(), &st) != 0) return "";
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0xEF53: return "EXT4";
    case 0x01021994: return "TMPFS";
    case 0x9123683E: return "BTRFS";
    case 0x58465342: return "XFS";
    case 0x794C7630: return "OVERLAY";
    case 0x6969: return "NFS";
    case 0x65735546: return "FUSE";
    case 0x4D44: return "FAT";
    case 0x2011BAB0: return "EXFAT";
    case 0x5346544E: return "NTFS";
    default: return "LINUX";
    }
}

extern "C" {

APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
    char drive = DriveLetter(disknum);
    std::string root = drive ? os2::DriveRoot(drive) : "";
    if (root.empty()) return ERROR_INVALID_DRIVE;
    if (!pBuf) return ERROR_INVALID_PARAMETER;
    struct statvfs st;
    if (infolevel == FSIL_ALLOC) {
        if (cbBuf < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
        if (::statvfs(root.c_str(), &st) != 0) return ERROR_NOT_READY;
        FSALLOCATE a{};
        // statvfs counts blocks in units of f_frsize; f_bsize serves only when that is 0.
        unsigned long unit = st.f_frsize ? st.f_frsize : st.f_bsize;
        a.cbSector = 512;
        // A 4096-byte unit gives 8 sectors; the lower bound keeps a unit below 512 bytes from
        // giving 0.
        a.cSectorUnit = static_cast<ULONG>(std::max<unsigned long>(unit / 512, 1));
        a.cUnit = Clamp(st.f_blocks);
        a.cUnitAvail = Clamp(st.f_bavail);
        std::memcpy(pBuf, &a, sizeof a);
        return NO_ERROR;
    }
    if (infolevel == FSIL_VOLSER) {
        if (cbBuf < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
        if (::statvfs(root.c_str(), &st) != 0) return ERROR_NOT_READY;
        FSINFO info{};
        // Folds the high half of the id into the low one so that both count: 0x0000000500000003
        // gives 5 ^ 3 = 6.
        info.ulVSN = static_cast<ULONG>(st.f_fsid ^ (static_cast<unsigned long long>(st.f_fsid) >> 32));
        // The label: the folder's name, as a volume would have one.
        std::string label = root == "/" ? "LINUX" : root.substr(root.find_last_of('/') + 1);
        for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Cut before the length is stored, so cch matches the copied text: a folder
        // "documents-old" gives "DOCUMENTS-O", 11 characters.
        label = label.substr(0, 11);
        info.vol.cch = static_cast<BYTE>(label.size());
        // Copies no NUL; the bytes after the label are already zero from the initialisation of
        // info.
        std::memcpy(info.vol.szVolLabel, label.c_str(), label.size());
        std::memcpy(pBuf, &info, sizeof info);
        return NO_ERROR;
    }
    return ERROR_INVALID_LEVEL;
}

APIRET APIENTRY DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                                 PULONG pcbBuffLength) {
    if (!pfsqb || !pcbBuffLength) return ERROR_INVALID_PARAMETER;
    char drive = 0;
    if (ulFSAInfoLevel == FSAIL_QUERYNAME) {
        if (!pszDeviceName || std::strlen(pszDeviceName) != 2 || pszDeviceName[1] != ':') return ERROR_INVALID_DRIVE;
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(pszDeviceName[0])));
    } else if (ulFSAInfoLevel == FSAIL_DRVNUMBER) {
        // Unlike in DriveLetter, ordinal 0 does not mean the current drive; it ends as
        // ERROR_INVALID_DRIVE below.
        drive = ulOrdinal >= 1 && ulOrdinal <= 26 ? static_cast<char>('A' + ulOrdinal - 1) : 0;
    } else {
        return ERROR_INVALID_LEVEL;
    }
    if (drive < 'A' || drive > 'Z' || os2::DriveRoot(drive).empty()) return ERROR_INVALID_DRIVE;
    // The braces matter: with parentheses this would build a run of colons as long as the letter's
    // character code.
    std::string name{drive, ':'};
    std::string fsName = FsNameOf(drive);
    // Eight bytes up to the names, both names with their NULs, and one zero byte for the empty
    // data: "C:" on "EXT4" needs 8 + 2 + 1 + 4 + 1 + 1 = 17.
    ULONG need = static_cast<ULONG>(8 + name.size() + 1 + fsName.size() + 1 + 1);
    if (*pcbBuffLength < need) {
        *pcbBuffLength = need;
        return ERROR_BUFFER_OVERFLOW;
    }
    auto base = reinterpret_cast<unsigned char*>(pfsqb);
    std::memset(base, 0, need);
    pfsqb->iType = fsName == "FTP" ? FSAT_REMOTEDRV : FSAT_LOCALDRV;
    pfsqb->cbName = static_cast<USHORT>(name.size());
    pfsqb->cbFSDName = static_cast<USHORT>(fsName.size());
    pfsqb->cbFSAData = 0;
    std::memcpy(base + 8, name.c_str(), name.size() + 1);
    // The stored lengths leave out the NULs, so the second name starts one byte further on, at
    // offset 11 for "C:".
    std::memcpy(base + 8 + name.size() + 1, fsName.c_str(), fsName.size() + 1);
    *pcbBuffLength = need;
    return NO_ERROR;
}

}
