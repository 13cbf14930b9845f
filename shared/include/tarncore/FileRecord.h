// FileRecord: a record of a file container (record core first).
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
struct FileRecord {
    BYTE reserved0[16];
    BlockRef refNext;  // next record
    BYTE reserved1[12];
    HPOINTER hptrIcon;
    CDATE date;  // last-write date
    CTIME time;  // last-write time
    BYTE reserved2[16];
    ULONG cbFile;
    ULONG cbAlloc;
    USHORT cbEA;  // size of the extended attributes
    BYTE reserved3[2];
    BlockRef refName;
    BYTE reserved4[8];
    CHAR szLongName[256];
    BYTE reserved5[4];
    CHAR szName[276];  // the file name
    CHAR szSubject[40];
    BYTE reserved6[56];
};
#pragma pack(pop)

static_assert(sizeof(FileRecord) == 716);
static_assert(offsetof(FileRecord, refNext) == 16);
static_assert(offsetof(FileRecord, hptrIcon) == 32);
static_assert(offsetof(FileRecord, date) == 36);
static_assert(offsetof(FileRecord, time) == 40);
static_assert(offsetof(FileRecord, cbFile) == 60);
static_assert(offsetof(FileRecord, cbAlloc) == 64);
static_assert(offsetof(FileRecord, cbEA) == 68);
static_assert(offsetof(FileRecord, refName) == 72);
static_assert(offsetof(FileRecord, szLongName) == 84);
static_assert(offsetof(FileRecord, szName) == 344);
static_assert(offsetof(FileRecord, szSubject) == 620);
