// WndData: the file manager's window handles (size first).
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
// Packed block that gathers the file manager's window handles at fixed byte offsets, so code
// elsewhere reaches a window through one shared record. `cb` comes first, named handles follow,
// and the `reserved` arrays hold the distance between them. With `pack(1)` no padding is inserted,
// so these arrays alone decide where each later field lies. The asserts below the structure stop
// the build when a field moves.
struct WndData {
    USHORT cb;
    // Two bytes of `cb` and these 282 put `hwndFrame` at 284, a multiple of four, so the handles
    // stay aligned within the block although packing is on.
    BYTE reserved0[282];
    HWND hwndFrame;  // main frame
    HWND hwndClient;  // main client
    HWND hwndObject;  // main object window
    HWND hwndObjEditor;  // object window of the editor's thread
    HWND hwndFocus;
    // `hwndFocus` at 300 takes four bytes and this gap four more, which gives 308 for
    // `hwndActiveDir`.
    BYTE reserved1[4];
    HWND hwndActiveDir;  // active directory window
    HWND hwndFocusUp;
    BYTE reserved2[20];
    HWND hwndHelp;
    BYTE reserved3[4];
    HWND hwndFocusDown;
    BYTE reserved4[8];
    HWND hwndBubbleSettings;
    BYTE reserved5[16];
    HWND hwndBubble1;
    HWND hwndF5;
    BYTE reserved6[8];
    HWND hwndBubble2;
    BYTE reserved7[24];
    HWND hwndDirCount;
    BYTE reserved8[8];
    HWND hwndBubble3;
    HWND hwndF7;
    BYTE reserved9[4];
    HWND hwndBubble4;
    HWND hwndF8;
    BYTE reserved10[4];
    HWND hwndInfoBar;
    HWND hwndMsgLine;
    HWND hwndOpWnd1;
    HWND hwndOpWnd2;
    BYTE reserved11[8];
    HWND hwndThreadBar;
    BYTE reserved12[24];
    HWND hwndNoF3;
    BYTE reserved13[64];
    HWND hwndEAViewer;
    BYTE reserved14[20];
    HWND hwndActivateOnClose;
    BYTE reserved15[68];
    HWND hwndPrint;
    HWND hwndPrinterSetup;
    HWND hwndAbout;
    HWND hwndNoMessages;  // while it exists no message is shown
    BYTE reserved16[48];
    HWND hwndFileInfo;
    BYTE reserved17[60];
    HWND hwndOpDialog;
    BYTE reserved18[12];
    HWND hwndMsgBox;  // the open MsgBox dialog
    // A flag among handles, four bytes wide like them.
    LONG fFtpConnections;  // the FTP Connections window is open (CONNVIEW clears it)
    BYTE reserved19[12];
};
#pragma pack(pop)

// The tail is checked here: 820 for `fFtpConnections`, 4 for its size and 12 reserved bytes make
// 836. A new field must be cut out of a reserved array by its own size, or the total and later
// offsets change.
static_assert(sizeof(WndData) == 836);
static_assert(offsetof(WndData, cb) == 0);
static_assert(offsetof(WndData, hwndFrame) == 284);
static_assert(offsetof(WndData, hwndClient) == 288);
static_assert(offsetof(WndData, hwndObject) == 292);
static_assert(offsetof(WndData, hwndObjEditor) == 296);
static_assert(offsetof(WndData, hwndFocus) == 300);
static_assert(offsetof(WndData, hwndActiveDir) == 308);
static_assert(offsetof(WndData, hwndFocusUp) == 312);
static_assert(offsetof(WndData, hwndHelp) == 336);
static_assert(offsetof(WndData, hwndFocusDown) == 344);
static_assert(offsetof(WndData, hwndBubbleSettings) == 356);
static_assert(offsetof(WndData, hwndBubble1) == 376);
static_assert(offsetof(WndData, hwndF5) == 380);
static_assert(offsetof(WndData, hwndBubble2) == 392);
static_assert(offsetof(WndData, hwndDirCount) == 420);
static_assert(offsetof(WndData, hwndBubble3) == 432);
static_assert(offsetof(WndData, hwndF7) == 436);
static_assert(offsetof(WndData, hwndBubble4) == 444);
static_assert(offsetof(WndData, hwndF8) == 448);
static_assert(offsetof(WndData, hwndInfoBar) == 456);
static_assert(offsetof(WndData, hwndMsgLine) == 460);
static_assert(offsetof(WndData, hwndOpWnd1) == 464);
static_assert(offsetof(WndData, hwndOpWnd2) == 468);
static_assert(offsetof(WndData, hwndThreadBar) == 480);
static_assert(offsetof(WndData, hwndNoF3) == 508);
static_assert(offsetof(WndData, hwndEAViewer) == 576);
static_assert(offsetof(WndData, hwndActivateOnClose) == 600);
static_assert(offsetof(WndData, hwndPrint) == 672);
static_assert(offsetof(WndData, hwndPrinterSetup) == 676);
static_assert(offsetof(WndData, hwndAbout) == 680);
static_assert(offsetof(WndData, hwndNoMessages) == 684);
static_assert(offsetof(WndData, hwndFileInfo) == 736);
static_assert(offsetof(WndData, hwndOpDialog) == 800);
static_assert(offsetof(WndData, hwndMsgBox) == 816);
static_assert(offsetof(WndData, fFtpConnections) == 820);
