// TWData: the block the file manager hands both to QUILLPAD and to TARNCORE.
// It does not begin with its size. Pointer fields are 32-bit block references
// (TwBlockRef/TwBlockPtr in tarncore/BlockRefs.h).
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
struct TWData {
    ULONG TWFirst;
    BYTE reserved0[4];
    HMODULE hmodEditor;
    HMODULE hmodCore;
    HWND hwndManager;
    HWND hwndEditClients[20];
    HWND hwndMainFrames[12];
    HWND hwndActiveEdit;
    HWND hwndFileInfo[20];
    ULONG FileInfoLink;
    ULONG HookInput;
    BlockRef pActivePath;  // reference of the active file name
    BlockRef pIniData;
    BlockRef pWndData;
    BlockRef pAppData;
    ULONG ReuseEditWnd;
    ULONG EditorClosing;
    ULONG hqManager;
    HEV hevEditorClosed;
    BlockRef pThreadCount;  // reference of the editor's thread counter
    ULONG OpenAtLine;
    BlockRef pOpenNames;
    BYTE reserved1[76];
    ULONG ActiveSlot;
    ULONG ActiveEditIndex;
};
#pragma pack(pop)

static_assert(sizeof(TWData) == 368);
static_assert(offsetof(TWData, TWFirst) == 0);
static_assert(offsetof(TWData, hmodEditor) == 8);
static_assert(offsetof(TWData, hmodCore) == 12);
static_assert(offsetof(TWData, hwndManager) == 16);
static_assert(offsetof(TWData, hwndEditClients) == 20);
static_assert(offsetof(TWData, hwndMainFrames) == 100);
static_assert(offsetof(TWData, hwndActiveEdit) == 148);
static_assert(offsetof(TWData, hwndFileInfo) == 152);
static_assert(offsetof(TWData, FileInfoLink) == 232);
static_assert(offsetof(TWData, HookInput) == 236);
static_assert(offsetof(TWData, pActivePath) == 240);
static_assert(offsetof(TWData, pIniData) == 244);
static_assert(offsetof(TWData, pWndData) == 248);
static_assert(offsetof(TWData, pAppData) == 252);
static_assert(offsetof(TWData, ReuseEditWnd) == 256);
static_assert(offsetof(TWData, EditorClosing) == 260);
static_assert(offsetof(TWData, hqManager) == 264);
static_assert(offsetof(TWData, hevEditorClosed) == 268);
static_assert(offsetof(TWData, pThreadCount) == 272);
static_assert(offsetof(TWData, OpenAtLine) == 276);
static_assert(offsetof(TWData, pOpenNames) == 280);
static_assert(offsetof(TWData, ActiveSlot) == 360);
static_assert(offsetof(TWData, ActiveEditIndex) == 364);
