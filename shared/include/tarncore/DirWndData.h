// DirWndData: the file manager's data of one directory pane.
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
// A pane's list of the selected records of its file container (DirWndData
// 416): the first record at 12 and the count at 16.
struct SelectionList {
    BYTE reserved0[12];
    // Only the first record is named by reference: TwDeref turns it into a FileRecord pointer, and
    // the walk goes on through the native core.preccNextRecord of each record. A reference of 0
    // gives nullptr, so test the result before following it.
    BlockRef refFirst;  // FileRecord
    ULONG cRecords;
};

// Packed to one byte, so the compiler adds no padding and the gaps are spelled out as reserved
// arrays. To name a field inside a gap, split the array and keep its byte total: a ULONG at the
// start of reserved2[8] leaves 4 reserved bytes. Pointers are stored as block references; window,
// semaphore and thread handles are 32 bits wide and are stored as they are.
struct DirWndData {
    BYTE reserved0[4];
    BlockRef refOther;  // the other pane
    // With A at 1, entry 0 belongs to no drive letter, which is why 26 letters need 27 entries.
    // Drive C is entry 3, at offset 8 + 3 * 4 = 20.
    BlockRef arefDrives[27];  // DriveInfo per drive (A = 1)
    BlockRef refCopyBlock;
    BYTE reserved1[60];
    HWND hwndObject;
    HWND hwndTree;
    BYTE reserved2[8];
    HWND hwndDir;
    HWND hwndFiles;
    HWND hwndStatus;
    BYTE reserved3[20];
    HWND hwndOpDialog;
    HWND hwndOp1;
    BYTE reserved4[16];
    HWND hwndOp2;
    BYTE reserved5[4];
    HWND hwndTrapClose;
    BYTE reserved6[56];
    HEV hev320;
    BYTE reserved7[12];
    HEV hevObject;  // answered by the object window
    BYTE reserved8[4];
    HEV hev344;
    BYTE reserved9[4];
    TID tidObject;
    BYTE reserved10[32];
    BlockRef refTreeRec;
    BlockRef refTreeRec2;
    BlockRef refTreeRecSel;
    BYTE reserved11[4];
    BlockRef refFileRec;  // current FileRecord
    BlockRef refFirstSel;
    BYTE reserved12[4];
    BlockRef refSelList;
    BYTE reserved13[128];
    // The copy takes 100 bytes in three parts, 20 + 4 + 76, so that the attributes can be reached
    // by name at 548 + 20 = 568. On a 64-bit host the native settings hold wider pointers, so they
    // cannot be copied over this area as one piece.
    BYTE cnrInfo[20];  // a copy of the tree container's settings in the 32-bit layout:
    ULONG flCnrWindowAttr;  // its window attributes (CV_, CA_)
    BYTE cnrInfoRest[76];
    BYTE reserved14[58];
    CHAR szCurPath[260];
    BYTE reserved15[3];
    // This text starts at an odd offset, 706 + 260 + 3 = 969, which is fine for bytes. The gaps up
    // to alColors bring the LONGs there back to a multiple of four, 4949 + 160 + 3 = 5112.
    CHAR szPathText[260];
    BYTE reserved16[2600];
    CHAR szStatus[260];
    BYTE reserved17[860];
    CHAR szOpText[160];
    BYTE reserved18[3];
    // Fifteen LONGs make five colours of three parts each, so colour n starts at element 3 * n;
    // colour 4 takes elements 12 to 14.
    LONG alColors[15];  // background, -, -, -, foreground, ... as red, green, blue parts
    BYTE reserved19[20];
    ULONG ulFiles;
    ULONG ulOpItems;
    BYTE reserved20[12];
    ULONG ulBytes;
    BYTE reserved21[24];
    ULONG ulDrive;
    ULONG ulDebugDrive;
    BYTE reserved22[118];
    // The one 16-bit field of the block: it sits at 5366, and its 2 bytes with the 4 reserved ones
    // after it put fStopScreen on 5372, a multiple of four.
    USHORT usBusy;
    BYTE reserved23[4];
    ULONG fStopScreen;
    BYTE reserved24[12];
    ULONG fStop;
    BYTE reserved25[56];
    ULONG fPostHev320;
    ULONG fFileScan;
    BYTE reserved26[44];
    ULONG fScrollTree;
    BYTE reserved27[36];
    ULONG fConfirmPending;
    BYTE reserved28[56];
    ULONG fTreeScrolling;
    LONG lNoModifier;
    BYTE reserved29[120];
    ULONG fChangeDir;
    BYTE reserved30[60];
    ULONG fStopRequest;
    BYTE reserved31[20];
    ULONG ulPane;
    BYTE reserved32[4];
    BYTE abGroup1[10];
    BYTE reserved33[2];
    BYTE abGroup2[10];
    BYTE reserved34[2];
};
#pragma pack(pop)

static_assert(offsetof(SelectionList, refFirst) == 12 && offsetof(SelectionList, cRecords) == 16);
// A gap that is wrong by some bytes shifts all later fields by the same amount, so when several of
// these asserts fail, start with the lowest offset that is off.
static_assert(sizeof(DirWndData) == 5848);
static_assert(offsetof(DirWndData, refOther) == 4);
static_assert(offsetof(DirWndData, arefDrives) == 8);
static_assert(offsetof(DirWndData, refCopyBlock) == 116);
static_assert(offsetof(DirWndData, hwndObject) == 180);
static_assert(offsetof(DirWndData, hwndTree) == 184);
static_assert(offsetof(DirWndData, hwndDir) == 196);
static_assert(offsetof(DirWndData, hwndFiles) == 200);
static_assert(offsetof(DirWndData, hwndStatus) == 204);
static_assert(offsetof(DirWndData, hwndOpDialog) == 228);
static_assert(offsetof(DirWndData, hwndOp1) == 232);
static_assert(offsetof(DirWndData, hwndOp2) == 252);
static_assert(offsetof(DirWndData, hwndTrapClose) == 260);
static_assert(offsetof(DirWndData, hev320) == 320);
static_assert(offsetof(DirWndData, hevObject) == 336);
static_assert(offsetof(DirWndData, hev344) == 344);
static_assert(offsetof(DirWndData, tidObject) == 352);
static_assert(offsetof(DirWndData, refTreeRec) == 388);
static_assert(offsetof(DirWndData, refTreeRec2) == 392);
static_assert(offsetof(DirWndData, refTreeRecSel) == 396);
static_assert(offsetof(DirWndData, refFileRec) == 404);
static_assert(offsetof(DirWndData, refFirstSel) == 408);
static_assert(offsetof(DirWndData, refSelList) == 416);
static_assert(offsetof(DirWndData, cnrInfo) == 548);
static_assert(offsetof(DirWndData, flCnrWindowAttr) == 568);
static_assert(offsetof(DirWndData, szCurPath) == 706);
static_assert(offsetof(DirWndData, szPathText) == 969);
static_assert(offsetof(DirWndData, szStatus) == 3829);
static_assert(offsetof(DirWndData, szOpText) == 4949);
static_assert(offsetof(DirWndData, alColors) == 5112);
static_assert(offsetof(DirWndData, ulFiles) == 5192);
static_assert(offsetof(DirWndData, ulOpItems) == 5196);
static_assert(offsetof(DirWndData, ulBytes) == 5212);
static_assert(offsetof(DirWndData, ulDrive) == 5240);
static_assert(offsetof(DirWndData, ulDebugDrive) == 5244);
static_assert(offsetof(DirWndData, usBusy) == 5366);
static_assert(offsetof(DirWndData, fStopScreen) == 5372);
static_assert(offsetof(DirWndData, fStop) == 5388);
static_assert(offsetof(DirWndData, fPostHev320) == 5448);
static_assert(offsetof(DirWndData, fFileScan) == 5452);
static_assert(offsetof(DirWndData, fScrollTree) == 5500);
static_assert(offsetof(DirWndData, fConfirmPending) == 5540);
static_assert(offsetof(DirWndData, fTreeScrolling) == 5600);
static_assert(offsetof(DirWndData, lNoModifier) == 5604);
static_assert(offsetof(DirWndData, fChangeDir) == 5728);
static_assert(offsetof(DirWndData, fStopRequest) == 5792);
static_assert(offsetof(DirWndData, ulPane) == 5816);
static_assert(offsetof(DirWndData, abGroup1) == 5824);
static_assert(offsetof(DirWndData, abGroup2) == 5836);
