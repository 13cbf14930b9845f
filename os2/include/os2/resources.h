// Module resources: the menus, accelerator tables, string and message
// tables, dialog templates, bitmaps and pointers each module carries,
// compiled from its resource description at build time (tw_add_resources,
// see os2/gpi/Resources.cmake) and found by module handle and id as the
// platform finds them. NULLHANDLE names the executable's own resources.
//
// Binary layouts (little-endian, packed) of the resource types:
//   RT_STRING, RT_MESSAGE  bundle of 16 strings, resource id = string id / 16 + 1:
//                          USHORT code page, then 16 x (BYTE cb, cb bytes of text
//                          with its terminating zero; cb 1 for a missing string)
//   RT_ACCELTABLE          ACCELTABLE: USHORT cAccel, USHORT codepage, cAccel x ACCEL
//   RT_MENU                menu template, see os2/internal/ResourceTemplates.h
//   RT_DIALOG              dialog template, see os2/internal/ResourceTemplates.h
//   RT_BITMAP, RT_POINTER  BITMAPFILEHEADER2-style image: USHORT usType ("BM" bitmap,
//                          "PT" pointer, "IC" icon), ULONG cbSize, SHORT xHotspot,
//                          SHORT yHotspot, ULONG offBits, then a 64-byte
//                          BITMAPINFOHEADER2 (32 bits per pixel), then the rows
//                          bottom row first, 4 bytes per pixel: blue, green, red, alpha
//   RT_HELPTABLE           rows of USHORT window id, USHORT subtable id, USHORT
//                          extended-help panel, ended by a row of zeros
//   RT_HELPSUBTABLE        USHORT words per row (2), rows of USHORT control id,
//                          USHORT panel (and further words), ended by a zero id
//   RT_RCDATA and others   the bytes as given
#pragma once
#include "os2/types.h"

#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5
#define RT_FONTDIR 6
#define RT_FONT 7
#define RT_ACCELTABLE 8
#define RT_RCDATA 9
#define RT_MESSAGE 10
#define RT_DLGINCLUDE 11
#define RT_VKEYTBL 12
#define RT_KEYTBL 13
#define RT_CHARTBL 14
#define RT_DISPLAYINFO 15
#define RT_HELPTABLE 18
#define RT_HELPSUBTABLE 19

// Accelerator flags and records as RT_ACCELTABLE holds them.
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

typedef struct _ACCEL {
    USHORT fs;   // AF_*
    USHORT key;  // character, VK_ value or scan code
    USHORT cmd;  // command id
} ACCEL, *PACCEL;

typedef struct _ACCELTABLE {
    USHORT cAccel;
    USHORT codepage;
    ACCEL aaccel[1];
} ACCELTABLE, *PACCELTABLE;
static_assert(sizeof(ACCEL) == 6);

#ifdef __cplusplus
extern "C" {
#endif

// A copy of a resource's bytes, to be freed with DosFreeResource.
// ERROR_INVALID_PARAMETER for a null pointer or a missing resource,
// ERROR_INVALID_HANDLE for a module that has no resources at all.
APIRET APIENTRY DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
APIRET APIENTRY DosFreeResource(PVOID pb);
APIRET APIENTRY DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pulSize);

// A string of a string table (RT_STRING) or message table (RT_MESSAGE)
// into a buffer of cchMax bytes, cut and zero-terminated; returns its
// length, 0 when there is no such string.
LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
LONG APIENTRY WinLoadMessage(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);

#ifdef __cplusplus
}
#endif
