// FileRecord: the file manager's record of a file container. It begins with
// the container's record core, so the record is what the container messages
// take and hand back; its next-record field (offset 16) chains a selection.
// The record lives in the container's memory and never leaves the process:
// the fields after the core are native and follow in the order the file
// manager's readers know them.
#pragma once
#include "os2/pmcontainer.h"
#include "tarncore/BlockTypes.h"

struct FileRecord {
    MINIRECORDCORE core;  // next record at 16, the file's icon (hptrIcon) at 32
    CDATE date;  // last-write date: day, month, year
    CTIME time;  // last-write time: hours, minutes, seconds
    ULONG cbFile;  // size in bytes
    ULONG cbAlloc;  // allocated size in bytes
    USHORT cbEA;  // size of the extended attributes
    ULONG attrFile;  // FILE_* bits
    PSZ pszName;  // the file name: the last component of szName
    CHAR szLongName[256];  // the file's .LONGNAME
    PSZ pszLongName;  // what the title column shows
    CHAR szName[260];  // the full name ("C:\\DIR\\FILE.TXT")
    CHAR szSubject[40];  // the file's .SUBJECT
    PSZ pszSubject;
    CHAR szAttr[8];  // attributes as letters ("RHSA-")
    PSZ pszAttr;
    CHAR szSize[16], szDate[16], szTime[16];  // national texts of size, date and time
    PSZ pszSize, pszDate, pszTime;
};

static_assert(offsetof(FileRecord, core) == 0);
static_assert(offsetof(FileRecord, core.preccNextRecord) == 16);
static_assert(offsetof(FileRecord, core.hptrIcon) == 32);
static_assert(offsetof(FileRecord, date) < offsetof(FileRecord, time) &&
              offsetof(FileRecord, time) < offsetof(FileRecord, cbFile) &&
              offsetof(FileRecord, cbFile) < offsetof(FileRecord, cbAlloc) &&
              offsetof(FileRecord, cbAlloc) < offsetof(FileRecord, cbEA) &&
              offsetof(FileRecord, cbEA) < offsetof(FileRecord, pszName) &&
              offsetof(FileRecord, pszName) < offsetof(FileRecord, szLongName) &&
              offsetof(FileRecord, szLongName) < offsetof(FileRecord, szName) &&
              offsetof(FileRecord, szName) < offsetof(FileRecord, szSubject));

// The bytes a file container allocates after the core for one FileRecord.
constexpr ULONG kFileRecordExtra = ULONG(sizeof(FileRecord) - sizeof(MINIRECORDCORE));
