// FlagData: the file manager's state flags (size first).
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
// State kept as separate 32-bit words at fixed offsets, so that separately built modules can test
// the same flags. Each flag has a whole ULONG instead of one bit, so setting one does not rewrite
// its neighbours. The reserved arrays keep the distances between the named words, and one must
// shrink by four bytes for each flag that is named inside it.
struct FlagData {
    USHORT cb;
    BYTE reserved0[2];
    ULONG fThreadBarOk;  // the thread bar may be drawn
    ULONG fUiUp;  // the user interface is up
    BYTE reserved1[8];
    ULONG fClosing;  // the file manager is closing
    BYTE reserved2[12];
    ULONG fNoStopScreen;
    BYTE reserved3[4];
    ULONG fMainReady;
    BYTE reserved4[8];
    // The three modes are signed, unlike the flags around them, so they can hold values below
    // zero; they lie side by side at 56, 60 and 64.
    LONG lCtrlMode;
    LONG lAltMode;
    LONG lShiftMode;
    BYTE reserved5[12];
    ULONG fFocusChanges;
    BYTE reserved6[28];
    ULONG fErrorUp;
    ULONG fWarnUp;
    ULONG fInfoUp;
    ULONG fMsgUp4;
    BYTE reserved7[4];
    ULONG fDetailedLog;
    BYTE reserved8[28];
    ULONG fDebugDetails;
    BYTE reserved9[36];
    ULONG fMsgMode;
    BYTE reserved10[4];
    ULONG fMsgLogStarted;
    BYTE reserved11[12];
    ULONG fNoResetInfo;
    BYTE reserved12[44];
    ULONG fTrapClear1;
    ULONG fTrapClear2;
};
#pragma pack(pop)

// These 284 bytes count in both kTwBlockSizeSum and kTwMonitorSizeSum, so a change of size alters
// both sums.
static_assert(sizeof(FlagData) == 284);
static_assert(offsetof(FlagData, cb) == 0);
static_assert(offsetof(FlagData, fThreadBarOk) == 4);
static_assert(offsetof(FlagData, fUiUp) == 8);
static_assert(offsetof(FlagData, fClosing) == 20);
static_assert(offsetof(FlagData, fNoStopScreen) == 36);
static_assert(offsetof(FlagData, fMainReady) == 44);
static_assert(offsetof(FlagData, lCtrlMode) == 56);
static_assert(offsetof(FlagData, lAltMode) == 60);
static_assert(offsetof(FlagData, lShiftMode) == 64);
static_assert(offsetof(FlagData, fFocusChanges) == 80);
static_assert(offsetof(FlagData, fErrorUp) == 112);
static_assert(offsetof(FlagData, fWarnUp) == 116);
static_assert(offsetof(FlagData, fInfoUp) == 120);
static_assert(offsetof(FlagData, fMsgUp4) == 124);
static_assert(offsetof(FlagData, fDetailedLog) == 132);
static_assert(offsetof(FlagData, fDebugDetails) == 164);
static_assert(offsetof(FlagData, fMsgMode) == 204);
static_assert(offsetof(FlagData, fMsgLogStarted) == 212);
static_assert(offsetof(FlagData, fNoResetInfo) == 228);
static_assert(offsetof(FlagData, fTrapClear1) == 276);
static_assert(offsetof(FlagData, fTrapClear2) == 280);
