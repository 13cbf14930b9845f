// The current drive and the current directory of each drive.
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/PathNames.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

extern "C" {

// Drives count from 1, so C is 3.
APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
    *pdisknum = static_cast<ULONG>(os2::CurrentDrive() - 'A' + 1);
    *plogical = os2::MappedDrives();
    return NO_ERROR;
}

APIRET APIENTRY DosSetDefaultDisk(ULONG disknum) {
    if (disknum < 1 || disknum > 26) return ERROR_INVALID_DRIVE;
    return os2::SetCurrentDrive(static_cast<char>('A' + disknum - 1)) ? NO_ERROR : ERROR_INVALID_DRIVE;
}

// Disk 0 means the current drive. The directory is given without drive letter or leading
// separator, so the root is an empty string.
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
    if (!pcbBuf) return ERROR_INVALID_PARAMETER;
    if (disknum > 26) return ERROR_INVALID_DRIVE;
    char drive = disknum == 0 ? os2::CurrentDrive() : static_cast<char>('A' + disknum - 1);
    if (os2::DriveRoot(drive).empty()) return ERROR_INVALID_DRIVE;
    std::string dir = os2::CurrentDirOf(drive);
    // The size handed back includes the ending zero, so a caller can pass a null buffer first to
    // learn how much room is needed.
    if (!pBuf || *pcbBuf < dir.size() + 1) {
        *pcbBuf = static_cast<ULONG>(dir.size() + 1);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pBuf, dir.c_str(), dir.size() + 1);
    return NO_ERROR;
}

// Changes the directory of the drive that the path lies on; the current drive is not switched.
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir) {
    std::string path;
    if (APIRET rc = os2::fs::ResolvePath(pszDir, &path)) return rc;
    struct stat st;
    // A missing last part is reported as a missing path, not as a missing file, because the whole
    // name is meant to be a directory.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : os2::fs::ErrnoToApiret(errno);
    if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    std::string drivePath = os2::DrivePathOf(path);
    // A path that no drive covers gives too short a name. The test also keeps substr(3) within
    // range, which drops the letter, the colon and the separator.
    if (drivePath.size() < 3) return ERROR_PATH_NOT_FOUND;
    os2::SetCurrentDirOf(drivePath[0], drivePath.substr(3));
    return NO_ERROR;
}

}
