// The editor's main windows: the window-object pattern of their class and
// frame procedures, their creation, frame procedure and client procedure,
// and the small services the other parts call on them (titles, the error
// box, the tool and status objects, menus, the empty window's text).
// Everything here runs on the editor's thread.
#pragma once
#include <string>
#include <vector>
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"

// The MainWindow record with its two procedures.
struct MainWindowObject final : MainWindow {
    MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
    MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

// The class procedure of every main window client and the frame subclass.
MRESULT EXPENTRY MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY MainFrameSubProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL RegisterMainClass(MainWindow* main);
BOOL SubclassMainFrame(MainWindow* main);
// (Re)creates the task-list entry of the main frame (none for an empty title).
void AddMainSwitchEntry(MainWindow* main);
// Creates the windows of a constructed main window; FALSE after its error box.
BOOL CreateMainWindow(MainWindow* main);

// Titles, bars and the empty main window.
// The path cut to `max` characters as "X:\...tail"; one static buffer.
const char* ShortenPath(const char* path, size_t max);
void SetMainTitle(MainWindow* main, const char* text);
BOOL CreateToolWindow(MainWindow* main, LONG slot, LONG eWnd);
BOOL CreateStatusWindow(MainWindow* main, LONG slot, LONG eWnd, LONG eBuf);
void RefreshStatus(MainWindow* main, BOOL fill);
// "Quillpad Error" box owned by the main frame (and the debug log).
void MainErrorBox(MainWindow* main, const std::string& text);
void StatusLineHeight(MainWindow* main);
void DismissMenus(MainWindow* main);
// Esc in the main window: open menus end and the current edit window gets
// the focus back (with a status message) when it lacks it.
void EscapeToEditWindow(MainWindow* main);
void ShowMainContextMenu(MainWindow* main, HWND parent, LONG x, LONG y);
void PaintEmptyMainText(MainWindow* main);
// The title of a main window for a text (or its current buffer), and the
// shortened name that goes into the file manager's title table.
std::string MainWindowTitle(const MainWindow* main, const char* text, std::string* shortName);
// The four lines an empty main window shows for a count of buffers.
std::vector<std::string> EmptyMainLines(LONG buffers);

// Puts the toolbar and the status line into the frame's control
// positions in front of the client, whose place shrinks by their heights;
// sets ToolY, StatusY and ClientRect. Returns the new count (the array
// must hold two more entries).
LONG FormatMainFrameControls(MainWindow* main, PSWP swps, LONG count);

// Destroys what exists of a slot's windows and frees its object; the slot
// is free afterwards. Used by message 4898 and by a failed creation.
void DestroyMainSlot(LONG slot);
