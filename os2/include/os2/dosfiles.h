// File calls of the control program. DosOpen, DosRead, DosWrite and DosClose
// dispatch through the shared handle table (os2/internal/FileObject.h): disk
// files, named pipes and devices all answer them. The disk calls take names
// in either form:
//   "C:\dir\file", "dir\file", "\dir\file"  drive letters and backslashes,
//                                           mapped through the drive table
//                                           (os2/internal/DriveTable.h);
//   "/home/u/file"                          a Linux absolute path, as is.
// "\" and "/" are both separators after the first character. Where a name
// does not exist with its exact case, an existing name that differs only in
// case is used (Linux is case-sensitive, OS/2 names are not). Names longer
// than CCHMAXPATH give ERROR_FILENAME_EXCED_RANGE.
// Every call returns NO_ERROR or a return code of os2/errors.h; none throws.
#pragma once
#include "os2/types.h"

#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256

// Actions reported by DosOpen.
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003

// Open flags: what to do when the file exists (low nibble) or not (high nibble).
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

// Open mode.
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_NO_LOCALITY 0x0000
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_RANDOM 0x0200
#define OPEN_FLAGS_RANDOMSEQUENTIAL 0x0300
#define OPEN_FLAGS_NO_CACHE 0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000
#define OPEN_FLAGS_DASD 0x8000

// File attributes.
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020

// Attribute bits a found entry must have (DosFindFirst).
#define MUST_HAVE_READONLY (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)

// DosSetFilePtr origins.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

// Information levels of the path and file information calls.
#define FIL_STANDARD 1
#define FIL_QUERYEASIZE 2
#define FIL_QUERYEASFROMLIST 3
#define FIL_QUERYFULLNAME 5
#define DSPI_WRTTHRU 0x10

// DosCopy options.
#define DCPY_EXISTING 0x0001
#define DCPY_APPEND 0x0002
#define DCPY_FAILEAS 0x0004

// DosFindFirst handles.
#define HDIR_SYSTEM 1
#define HDIR_CREATE 0xFFFFFFFFu

// DosQueryHType handle types.
#define HANDTYPE_FILE 0x0000
#define HANDTYPE_DEVICE 0x0001
#define HANDTYPE_PIPE 0x0002
#define HANDTYPE_NETWORK 0x8000

// DosQueryFSInfo levels.
#define FSIL_ALLOC 1
#define FSIL_VOLSER 2

// DosQueryFSAttach levels and device types.
#define FSAIL_QUERYNAME 1
#define FSAIL_DEVNUMBER 2
#define FSAIL_DRVNUMBER 3
#define FSAT_CHARDEV 1
#define FSAT_PSEUDODEV 2
#define FSAT_LOCALDRV 3
#define FSAT_REMOTEDRV 4

// Date and time as the file system keeps them: two 16-bit words.
typedef struct _FDATE {
    USHORT day : 5;    // 1..31
    USHORT month : 4;  // 1..12
    USHORT year : 7;   // years since 1980
} FDATE, *PFDATE;
typedef struct _FTIME {
    USHORT twosecs : 5;  // seconds / 2
    USHORT minutes : 6;
    USHORT hours : 5;
} FTIME, *PFTIME;
static_assert(sizeof(FDATE) == 2 && sizeof(FTIME) == 2);

// Level 1 (FIL_STANDARD) status of a file or directory.
typedef struct _FILESTATUS3 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;       // size in bytes
    ULONG cbFileAlloc;  // bytes allocated on disk
    ULONG attrFile;     // FILE_* bits
} FILESTATUS3, *PFILESTATUS3;

// Level 2 (FIL_QUERYEASIZE): level 1 and the size of the full FEA2LIST.
typedef struct _FILESTATUS4 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    ULONG cbList;
} FILESTATUS4, *PFILESTATUS4;
static_assert(sizeof(FILESTATUS3) == 24 && sizeof(FILESTATUS4) == 28);

#pragma pack(push, 1)
// One DosFindFirst entry of level 1. Entries follow each other in the
// buffer at oNextEntryOffset (0 in the last one), each starting on a
// 4-byte boundary.
typedef struct _FILEFINDBUF3 {
    ULONG oNextEntryOffset;
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    UCHAR cchName;
    CHAR achName[CCHMAXPATHCOMP];
} FILEFINDBUF3, *PFILEFINDBUF3;

// One entry of level 2 (with the EA list size) or level 3 (with the EAs
// asked for: the FEA2LIST then stands between cbList's place and cchName).
typedef struct _FILEFINDBUF4 {
    ULONG oNextEntryOffset;
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    ULONG cbList;
    UCHAR cchName;
    CHAR achName[CCHMAXPATHCOMP];
} FILEFINDBUF4, *PFILEFINDBUF4;

// DosQueryFSInfo level FSIL_ALLOC.
typedef struct _FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit;  // sectors per allocation unit
    ULONG cUnit;        // allocation units in all
    ULONG cUnitAvail;   // free allocation units
    USHORT cbSector;    // bytes per sector
} FSALLOCATE, *PFSALLOCATE;

typedef struct _VOLUMELABEL {
    BYTE cch;
    CHAR szVolLabel[12];
} VOLUMELABEL, *PVOLUMELABEL;

// DosQueryFSInfo level FSIL_VOLSER.
typedef struct _FSINFO {
    ULONG ulVSN;  // volume serial number
    VOLUMELABEL vol;
} FSINFO, *PFSINFO;

// DosQueryFSAttach answer: the names follow the fixed part, each NUL-ended:
// szName (the drive "X:"), then szFSDName (the file system), then the
// file system's own data.
typedef struct _FSQBUFFER2 {
    USHORT iType;
    USHORT cbName;
    USHORT cbFSDName;
    USHORT cbFSAData;
    UCHAR szName[1];
    UCHAR szFSDName[1];
    UCHAR rgFSAData[1];
} FSQBUFFER2, *PFSQBUFFER2;

// A byte range for DosSetFileLocks.
typedef struct _FILELOCK {
    LONG lOffset;
    LONG lRange;
} FILELOCK, *PFILELOCK;
#pragma pack(pop)
static_assert(sizeof(FILEFINDBUF3) == 285 && sizeof(FILEFINDBUF4) == 289);
static_assert(sizeof(FSALLOCATE) == 18 && sizeof(FSINFO) == 17 && sizeof(FSQBUFFER2) == 11);

typedef struct _FEA2LIST FEA2LIST, *PFEA2LIST;
typedef struct _EAOP2 EAOP2, *PEAOP2;

extern "C" {
// Opens or creates a file (cbFile and ulAttribute apply to a created or
// replaced file, peaop2's FEA2LIST is written to it). *pulAction tells what
// happened. ERROR_SHARING_VIOLATION when the share modes of other handles,
// in this or another of our processes, forbid the access; ERROR_OPEN_FAILED
// when the open action forbids opening (the name exists / does not exist).
APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                        ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET APIENTRY DosClose(HFILE hFile);

// Moves the file pointer; ERROR_NEGATIVE_SEEK before the start. After a
// move to the very end (0, FILE_END) the handle's writes append: each goes
// to the end as it is at that moment, so writers of one log in several
// threads or processes never write over each other's entries.
APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
// Cuts or extends (with zeros) the file to cbSize bytes.
APIRET APIENTRY DosSetFileSize(HFILE hFile, ULONG cbSize);
// Writes the file's buffers to disk.
APIRET APIENTRY DosResetBuffer(HFILE hFile);
// Unlocks then locks byte ranges (either may be null); a range locked by
// another handle gives ERROR_LOCK_VIOLATION after timeout milliseconds.
APIRET APIENTRY DosSetFileLocks(HFILE hFile, PFILELOCK pflUnlock, PFILELOCK pflLock, ULONG timeout, ULONG flags);
// A second handle of a disk file that shares its file pointer and share
// mode; *phfile2 must be HDIR_CREATE-like 0xFFFFFFFF (a new handle).
APIRET APIENTRY DosDupHandle(HFILE hFile, PHFILE phfile2);
// HANDTYPE_* of a handle; the device attribute word is 0 for files.
APIRET APIENTRY DosQueryHType(HFILE hFile, PULONG pType, PULONG pAttr);

// Deletes a file (ERROR_ACCESS_DENIED for a read-only file or a directory,
// ERROR_SHARING_VIOLATION while a handle denies it). Its EAs go with it.
APIRET APIENTRY DosDelete(PCSZ pszFile);
APIRET APIENTRY DosForceDelete(PCSZ pszFile);
// Copies a file or a directory tree with its EAs. DCPY_EXISTING replaces
// an existing target, DCPY_APPEND appends to it, DCPY_FAILEAS fails when
// the target cannot keep the EAs.
APIRET APIENTRY DosCopy(PCSZ pszOld, PCSZ pszNew, ULONG option);
// Renames or moves a file or directory with its EAs (same drive only).
APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew);
// Renames a file over an existing one in one step: a reader finds the old
// file or the new one, never neither. A symbolic link keeps pointing where
// it did (its target is replaced). The fallback EA store moves along; the
// replaced file's goes. With pszLike (may be null; usually the file being
// replaced, or the one it was moved away to) the moved file first takes
// that file's permissions, owner (where allowed) and attribute bits.
// ERROR_ACCESS_DENIED for a read-only or directory target,
// ERROR_SHARING_VIOLATION while a handle denies writing to either file.
APIRET APIENTRY DosMoveReplace(PCSZ pszOld, PCSZ pszNew, PCSZ pszLike);
APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2);
APIRET APIENTRY DosDeleteDir(PCSZ pszDir);

// Level 1 fills a FILESTATUS3, level 2 a FILESTATUS4, level 3 fills the
// FEA2LIST of an EAOP2 with the EAs its GEA2LIST names, level 5 the full
// name ("C:\DIR\FILE" form) of pszPathName.
APIRET APIENTRY DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);
APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
// Level 1 sets dates and attributes (zero dates are left alone), level 2
// writes the FEA2LIST of an EAOP2 (a value of length 0 removes that EA).
APIRET APIENTRY DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf,
                               ULONG flOptions);
APIRET APIENTRY DosSetFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);

// Finds the names matching pszFileSpec (wildcards * and ?, without case)
// whose attributes fit flAttribute: entries with hidden, system or
// directory bits are found only when those bits are asked for, MUST_HAVE_*
// bits must all be present. *pcFileNames: entries wanted in, found out.
// ERROR_NO_MORE_FILES when nothing (more) matches, ERROR_BUFFER_OVERFLOW
// when not even one entry fits the buffer.
APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                             PULONG pcFileNames, ULONG ulInfoLevel);
APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
APIRET APIENTRY DosFindClose(HDIR hDir);

// Current drive: 1 = A, 3 = C; *pLogical gets a bit per mapped drive.
APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
APIRET APIENTRY DosSetDefaultDisk(ULONG disknum);
// The current directory of a drive (0 = current), without the drive and
// the leading backslash; *pcbBuf gets the size needed when it is too small.
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);

APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);
// The file system attached to a drive ("X:"): "FTP" for drives of the FTP
// daemon, the Linux file system's name for others.
APIRET APIENTRY DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                                 PULONG pcbBuffLength);
// Applies an editing template ("*.BAK") to a name.
APIRET APIENTRY DosEditName(ULONG metalevel, PCSZ pszSource, PCSZ pszEdit, PBYTE pszTarget, ULONG cbTarget);
}
