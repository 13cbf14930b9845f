// Basic types of the platform layer. Sizes follow the 32-bit platform the
// modules were written for: ULONG and LONG are 32 bits, handles are 32-bit
// ids handed out by the layer (never native pointers).
#pragma once
#include <cstdint>

#ifndef APIENTRY
#define APIENTRY
#endif
#define EXPENTRY APIENTRY

typedef char CHAR;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t BOOL;
typedef void VOID;

typedef CHAR* PCHAR;
typedef UCHAR* PUCHAR;
typedef BYTE* PBYTE;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef BOOL* PBOOL;
typedef void* PVOID;
typedef PVOID* PPVOID;
typedef char* PSZ;
typedef const char* PCSZ;

typedef ULONG APIRET;
typedef void (*PFN)();

typedef ULONG LHANDLE;
typedef LHANDLE HFILE, HEV, HMTX, HMUX, HSEM, HQUEUE, HPIPE, HMODULE, HTIMER, HDIR;
typedef ULONG TID, PID;
typedef HFILE* PHFILE;
typedef HEV* PHEV;
typedef HMTX* PHMTX;
typedef HMUX* PHMUX;
typedef HQUEUE* PHQUEUE;
typedef HPIPE* PHPIPE;
typedef HMODULE* PHMODULE;
typedef HTIMER* PHTIMER;
typedef HDIR* PHDIR;
typedef TID* PTID;
typedef PID* PPID;

// Window-system handles, shared here so that the control-program side can
// name them (queues, timers) without the window headers.
typedef LHANDLE HAB, HMQ, HWND, HPS, HDC, HBITMAP, HPOINTER, HACCEL, HINI, HSWITCH;
typedef HWND* PHWND;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE ((LHANDLE)0)

#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)((UCHAR)(h))) << 8))
#define LOUSHORT(l) ((USHORT)((ULONG)(l) & 0xFFFF))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xFFFF))
#define LOUCHAR(w) ((UCHAR)((w) & 0xFF))
#define HIUCHAR(w) ((UCHAR)(((USHORT)(w) >> 8) & 0xFF))

static_assert(sizeof(ULONG) == 4 && sizeof(USHORT) == 2 && sizeof(LHANDLE) == 4);
