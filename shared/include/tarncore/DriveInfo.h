// DriveInfo: the file manager's per-drive record.
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
// Fixed-offset data that a directory pane reaches through its arefDrives references, holding a
// drive's root record, path and scan state in a packed block of 960 bytes.
struct DriveInfo {
    BYTE reserved0[8];
    BlockRef refRootRecord;
    BYTE reserved1[15];
    // The path starts at the odd offset 8 + 4 + 15 = 27 and its field ends at 287; the 569 bytes
    // after it bring ulDrive to 856, a multiple of four.
    CHAR szCurPath[260];
    BYTE reserved2[569];
    ULONG ulDrive;  // 0 to 26
    ULONG ulDirs;
    BYTE reserved3[16];
    ULONG ulAllocUnit;
    BYTE reserved4[4];
    ULONG fSelClear;
    BYTE reserved5[16];
    ULONG fScan1;
    BYTE reserved6[12];
    ULONG fCountStopped;
    ULONG fScanning;  // the drive is being scanned
    BYTE reserved7[24];
    ULONG fRoundBrackets;
};
#pragma pack(pop)

static_assert(sizeof(DriveInfo) == 960);
static_assert(offsetof(DriveInfo, refRootRecord) == 8);
static_assert(offsetof(DriveInfo, szCurPath) == 27);
static_assert(offsetof(DriveInfo, ulDrive) == 856);
static_assert(offsetof(DriveInfo, ulDirs) == 860);
static_assert(offsetof(DriveInfo, ulAllocUnit) == 880);
static_assert(offsetof(DriveInfo, fSelClear) == 888);
static_assert(offsetof(DriveInfo, fScan1) == 908);
static_assert(offsetof(DriveInfo, fCountStopped) == 924);
static_assert(offsetof(DriveInfo, fScanning) == 928);
static_assert(offsetof(DriveInfo, fRoundBrackets) == 956);
