// One main window slot and the process table of the twelve slots (0-9 editor
// windows, 10 the Collector, 11 the Clipboard view). Each slot owns up to 20
// edit windows and 20 buffers; the engine resolves a cursor's buffer, view and
// window through this table.
#pragma once
#include <atomic>
#include "os2/types.h"

struct EditBuffer;
struct EditCursor;
struct HexView;
struct EditWindow;
struct TextView;
struct StatusWindow;
struct ToolWindow;

constexpr int kMainWindowSlots = 12;
constexpr int kEditWindowsPerMain = 20;
constexpr int kBuffersPerMain = 20;
constexpr int kCollectorSlot = 10;
constexpr int kClipboardSlot = 11;

struct MainWindow {
    LONG Slot = 0;
    EditWindow* EditWindows[kEditWindowsPerMain] = {};
    TextView* TextViews[kEditWindowsPerMain] = {};
    EditCursor* EditCursors[kEditWindowsPerMain] = {};
    HexView* HexViews[kEditWindowsPerMain] = {};
    LONG EWndInUse[kEditWindowsPerMain] = {};
    EditBuffer* Buffers[kBuffersPerMain] = {};
    LONG BufAllocated[kBuffersPerMain] = {};
    LONG BufReadOnly[kBuffersPerMain] = {};
    LONG EWndCount = 0;
    LONG BufCount = 0;
    LONG ActiveEWnd = 0;
    LONG ActiveBuf = 0;
    HWND hwndFrame = 0;
    HWND hwndClient = 0;
    HWND hWndActive = 0;
    ToolWindow* Tool = nullptr;
    StatusWindow* Status = nullptr;
    LONG ToolBarShown = 0;
    LONG Starting = 0;
    LONG Loading = 0;
    LONG Closing = 0;
    // Set by the window thread while a long window operation runs; read by
    // the command routing of any thread.
    std::atomic<LONG> Busy{0};
};

// The process table of main windows. Written by the window thread when a
// slot opens or closes.
struct MainWindowTable {
    MainWindow* Slots[kMainWindowSlots] = {};
    LONG Allocated[kMainWindowSlots] = {};
};

inline MainWindowTable gMainWindowTable;
inline MainWindowTable& MainWindows() { return gMainWindowTable; }
