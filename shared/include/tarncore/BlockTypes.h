// Field types of the file manager's blocks. The blocks are shared by byte
// offset between separately built modules, so every field has the width of
// the 32-bit platform; a pointer field holds a 32-bit block reference.
#pragma once
#include "os2/types.h"
#include <cstddef>

// A 32-bit stand-in for a pointer inside a shared block (see BlockRefs.h).
typedef ULONG BlockRef;

#pragma pack(push, 1)
// A window position record: 36 bytes as the window system stores it.
struct SWPREC {
    ULONG fl;
    LONG cy, cx, y, x;
    HWND hwndInsertBehind, hwnd;
    ULONG ulReserved1, ulReserved2;
};
// A container date (day, month, year) and time (hours, minutes, seconds and
// a reserved byte); the container header gives the same records.
#ifndef OS2_CDATE_CTIME_DEFINED
#define OS2_CDATE_CTIME_DEFINED
struct CDATE { UCHAR day; UCHAR month; USHORT year; };
struct CTIME { UCHAR hours; UCHAR minutes; UCHAR seconds; UCHAR ucReserved; };
#endif
#pragma pack(pop)
static_assert(sizeof(SWPREC) == 36 && sizeof(CDATE) == 4 && sizeof(CTIME) == 4);

// The layout this library was built for (checked by SetDLLGlobalVars).
constexpr ULONG kTwIniCheckValue = 0x54574331;  // "TWC1"
constexpr USHORT kTwIniDataSize = 51616;
constexpr ULONG kTwBlockSizeSum = 27692;     // AppData + WndData + FlagData + BblData
constexpr ULONG kTwMonitorSizeSum = 27600;   // AppData + WndData + FlagData
