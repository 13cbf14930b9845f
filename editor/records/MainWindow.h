// One of the editor's twelve main-window slots (0-9 editor windows, 10 the
// Collector, 11 the Clipboard view) with its edit windows, buffers, toolbar
// and status line, and the process tables through which every other part
// of the editor finds them.
//
// Edit window indexes and buffer indexes are independent, 0 to 19, with 20
// meaning none; the allocated-flag arrays have a 21st spare word so that
// index 20 can be written harmlessly.
#pragma once
#include <atomic>
#include "editor/records/FileHistory.h"
#include "editor/records/WindowObject.h"

struct EditBuffer;
struct EditCursor;
struct HexView;
struct TextView;
struct EditWindow;
struct StatusWindow;
struct ToolWindow;

constexpr int kMainWindowSlots = 12;
constexpr int kEditorSlots = 10;            // slots 0-9 are editor windows
constexpr int kEditWindowsPerMain = 20;
constexpr int kBuffersPerMain = 20;
constexpr int kCollectorSlot = 10;
constexpr int kClipboardSlot = 11;
constexpr LONG kNoIndex = 20;               // no edit window, no buffer
constexpr int kMainNameSize = 260;
constexpr int kArrangeKinds = 5;

struct MainWindow : WindowObject {
    TextView* TextViews[kEditWindowsPerMain] = {};
    EditCursor* EditCursors[kEditWindowsPerMain] = {};
    EditBuffer* EditBuffers[kBuffersPerMain] = {};   // by buffer index
    HexView* HexViews[kEditWindowsPerMain] = {};
    EditWindow* EditWnds[kEditWindowsPerMain] = {};
    ToolWindow* ToolWnd = nullptr;                   // slots 0-9
    StatusWindow* StatusWnd = nullptr;
    char OpenNames[kEditWindowsPerMain][kMainNameSize] = {};  // names of the open buffers
    FileHistory History;                                      // the window's history list
    LONG MainWnd = 0;               // own slot 0-11
    LONG EWnd = 0;                  // current edit window index
    LONG LastEWnd = 0;              // edit window last made current by open and show
    LONG PrevEWnd = 0;              // activated when an edit window closes
    LONG SyncEWnd = -1;             // synchronized-scrolling partner, -1 none
    LONG EBuf = 0;                  // current buffer index
    LONG BufCount = 0;              // allocated buffers
    LONG EWndCount = 0;             // edit windows
    LONG CycleEWnd = -1;            // position of the window-cycling commands
    LONG Detached = 0;              // detached edit windows
    LONG ClosingEWnd = -1;          // edit window being closed, -1 none
    LONG BufAllocated[kBuffersPerMain + 1] = {};
    LONG EWndAllocated[kEditWindowsPerMain + 1] = {};
    LONG BufReadOnly[kBuffersPerMain] = {};   // the read-only request the buffer was created with
    LONG ClassRegistered = 0;
    LONG LaidOut = 0;               // the first layout is done
    LONG HelpInit = 0;              // the help instance exists
    LONG Starting = 1;              // a start of the editor fills this window
    LONG Loading = 0;               // files are being loaded into it
    LONG ReuseStart = 0;            // a start places files for the file manager's reuse flag
    LONG Active = 0;                // the main frame is the active window
    LONG ToolPainted = 0;
    LONG Arranging = 0;
    LONG ArrangeKind[kArrangeKinds] = {1, 0, 0, 0, 0};  // the arrangement applied last
    LONG PersistentMWnd = 0;        // files opened later go to a new main window
    LONG PersistentEWnd = 0;        // files go to the same edit window
    LONG MultiMode = 0;             // several edit windows allowed (MultiWnd at creation)
    LONG ListMenuState = 0;
    LONG BufDlgClosing = 0;
    LONG Attaching = 0;             // frame-size rules suspended
    LONG Restoring = 0;
    LONG Unrestored = 0;
    LONG Sizing = 0;                // positions are not saved meanwhile
    LONG ResetAll = 0;
    LONG StatusBottom = 0;          // status line below the client
    LONG PresParamsOn = 0;          // font and colour changes are recorded
    LONG PresParamsApplied = 0;     // the saved fonts and colours were applied to this window
    LONG Closing = 0;               // keys and moves are ignored
    LONG ClosingEdit = 0;
    LONG DiscardAll = 0;
    LONG DiscardOthers = 0;
    // The Collector is being filled; written by the Collector fill thread,
    // read by the command routing of every thread.
    std::atomic<LONG> CollectorBusy{0};
    LONG SyncScroll = 0;
    LONG Ready = 1;                 // subclassed and usable; cleared while it closes
    SWP CollectorPos = {}, ClipboardPos = {};
    LONG DrawOption = 0;            // display setting copied at the first layout
    ULONG ClipboardText = 0;        // the clipboard text handle seen at the last activation
    LONG* ToolStates = nullptr;     // one int per toolbar item, 1 disabled (slots 0-9)
    HWND hBuffersDlg = 0;
    HWND hMenuView = 0;             // menu bar 2504
    HWND hMenuEdit = 0;             // menu bar 9200
    HWND hMenuCurrent = 0;
    HWND hMenuPrepared = 0;
    HWND hInsertBehind = 0;
    HWND hMenuOpen = 0;
    HWND hPopupOpen = 0;
    HWND hPopupMain = 0;            // popup menu 2516
    HWND hWndTool = 0;              // tool window frame, 0 none
    HWND hWndStatus = 0;            // status window frame, 0 none
    ULONG hHelp = 0;
    HWND hAboutDlg = 0;
    LONG cxScreen = 0, cyScreen = 0;
    LONG StatusY = 0;
    LONG StatusHeight = 0;          // 0 without a status window
    LONG ToolY = 0;
    LONG ToolHeight = 0;            // 37 with the toolbar (slots 0-9), else 0
    LONG cxSizeBorder = 0, cySizeBorder = 0;
    LONG MenuHeight = 0;            // 0 when no menu bar is shown
    LONG cyTitleBar = 0;
    LONG ClientRect[4] = {};        // x, y, width, height of the edit windows' area
    LONG BarHeight = 0;             // frame height with only its bars
    LONG FirstLayout[4] = {};       // position and size of the first layout
    LONG cxVScroll = 0, cyHScroll = 0;
    HWND hWndStartEdit = 0;         // edit frame the last start made current
    HWND hWndActive = 0;            // the active edit window's frame
    HSWITCH hSwitch = 0;
    HEV hevLayout = 0;              // posted when the first layout is done
    HEV hevWrap = 0;                // posted when a line-wrap run ends
    PFNWP SavedFrameProc = nullptr;
};

// The process tables of the main windows: the object of each slot and
// whether its window exists and is usable (every caller tests it first).
// Written by the editor's thread when a slot opens or closes.
inline MainWindow* MainWnds[kMainWindowSlots] = {};
inline LONG MainWndAllocated[kMainWindowSlots] = {};

// The main window in a slot, null when the slot is outside 0-11 or free.
inline MainWindow* MainWindowAt(LONG slot) {
    if (slot < 0 || slot >= kMainWindowSlots || !MainWndAllocated[slot]) return nullptr;
    return MainWnds[slot];
}

// The edit window of an index, null when none is allocated there.
inline EditWindow* EditWindowAt(const MainWindow* main, LONG index) {
    if (!main || index < 0 || index >= kEditWindowsPerMain || !main->EWndAllocated[index]) return nullptr;
    return main->EditWnds[index];
}

// The buffer of an index, null when none is allocated there.
inline EditBuffer* BufferAt(const MainWindow* main, LONG index) {
    if (!main || index < 0 || index >= kBuffersPerMain || !main->BufAllocated[index]) return nullptr;
    return main->EditBuffers[index];
}
