// BblData: state of the bubble help (size first).
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
// Plain data without methods, read and written by byte offset. Packing to one byte rules out
// compiler padding, so the reserved arrays stand for the gaps and the asserts below pin the
// result. Windows are held as 32-bit handles, while the settings and the text are block references
// that must go through TwDeref before use.
struct BblData {
    USHORT cb;
    BYTE reserved0[2];
    BlockRef refSettings;
    HWND hwndBubble;
    BlockRef refText;
    BYTE reserved1[2];
    SHORT sCtlId;
    HWND hwndTarget;
    ULONG fSuppressed;
    ULONG fJustShown;
    ULONG fHeld;
    BYTE reserved2[12];
    LONG xAnchor;
    LONG yAnchor;
    LONG cyBubble;
    LONG cxBubble;
    LONG cyLine;
    LONG cyPointer;
    LONG cxPointer;
    LONG xBubble;
    LONG yBubble;
    ULONG fAbove;
    ULONG idTimer;
};
#pragma pack(pop)

// These 92 bytes are the whole difference between kTwBlockSizeSum and kTwMonitorSizeSum (27692 -
// 27600), so a new size here also changes the first sum.
static_assert(sizeof(BblData) == 92);
static_assert(offsetof(BblData, cb) == 0);
static_assert(offsetof(BblData, refSettings) == 4);
static_assert(offsetof(BblData, hwndBubble) == 8);
static_assert(offsetof(BblData, refText) == 12);
static_assert(offsetof(BblData, sCtlId) == 18);
static_assert(offsetof(BblData, hwndTarget) == 20);
static_assert(offsetof(BblData, fSuppressed) == 24);
static_assert(offsetof(BblData, fJustShown) == 28);
static_assert(offsetof(BblData, fHeld) == 32);
static_assert(offsetof(BblData, xAnchor) == 48);
static_assert(offsetof(BblData, yAnchor) == 52);
static_assert(offsetof(BblData, cyBubble) == 56);
static_assert(offsetof(BblData, cxBubble) == 60);
static_assert(offsetof(BblData, cyLine) == 64);
static_assert(offsetof(BblData, cyPointer) == 68);
static_assert(offsetof(BblData, cxPointer) == 72);
static_assert(offsetof(BblData, xBubble) == 76);
static_assert(offsetof(BblData, yBubble) == 80);
static_assert(offsetof(BblData, fAbove) == 84);
static_assert(offsetof(BblData, idTimer) == 88);
