// ThreadEntry: one entry of the thread table in AppData.
// The registration area (offset 24, 80 bytes) keeps its fields, but the native
// registration and jump buffer do not fit 32-bit fields: they live in a
// per-thread record of TARNCORE, and pRegrec is a non-zero token for it.
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
struct ThreadEntry {
    TID tid;  // 0 = entry free
    HAB hab;
    HMQ hmq;
    ULONG priority;
    ULONG counted;  // 1 when the thread counts toward the total
    ULONG inException;  // set by the exception handler
    ULONG regLink;  // registration area: chain link (kept natively, see ExceptionTrap.h)
    ULONG regHandler;  // registration area: non-zero while a handler is installed
    ULONG regReport[9];  // registration area: first nine words of the last report
    ULONG regRecovery[8];  // registration area: recovery point (a native side record holds the jump buffer)
    ULONG regExceptNum;  // registration area: number of the trapped exception
    ULONG pRegrec;  // reference of the registration in use, 0 = no handler
    CHAR szText[16];  // the thread name
};
#pragma pack(pop)

static_assert(sizeof(ThreadEntry) == 124);
static_assert(offsetof(ThreadEntry, tid) == 0);
static_assert(offsetof(ThreadEntry, hab) == 4);
static_assert(offsetof(ThreadEntry, hmq) == 8);
static_assert(offsetof(ThreadEntry, priority) == 12);
static_assert(offsetof(ThreadEntry, counted) == 16);
static_assert(offsetof(ThreadEntry, inException) == 20);
static_assert(offsetof(ThreadEntry, regLink) == 24);
static_assert(offsetof(ThreadEntry, regHandler) == 28);
static_assert(offsetof(ThreadEntry, regReport) == 32);
static_assert(offsetof(ThreadEntry, regRecovery) == 68);
static_assert(offsetof(ThreadEntry, regExceptNum) == 100);
static_assert(offsetof(ThreadEntry, pRegrec) == 104);
static_assert(offsetof(ThreadEntry, szText) == 108);
