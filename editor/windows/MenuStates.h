// The states of the editor's menus: enabled items, check marks, the texts
// that follow the state, the key text after each item's tab, the two menu
// bars (edit mode and view mode) and the four list submenus (history,
// buffers, edit windows, main windows). Editor thread only.
#pragma once
#include <string>
#include <vector>
#include "editor/records/MainWindow.h"

// What the enables and checks are computed from: a snapshot of the main
// window, its current edit window and buffer, and the settings.
struct MenuFacts {
    bool editorSlot = false;   // slot 0-9
    bool shown = false;        // a buffer is shown in the current edit window
    bool hex = false, ro = false, mod = false, named = false, txt = false, ww = false;
    bool block = false, textBlock = false, lineBlock = false;
    bool col = false, pers = false;
    LONG n = 0, mn = 0;        // edit windows of the main window; editor main windows
    bool multi = false;
    bool lineEndCRLF = false, fileIsHex = false, lineEndLF = false;
    bool clipboardText = false;
    bool undoRecords = false, redoRecords = false;
    bool searchRan = false;
    bool recording = false, macroSteps = false;
    bool collectorOpen = false, collectorText = false, clipboardOpen = false;
    bool listModified = false, mainListModified = false;
    bool detachAll = false, attachAll = false;
    bool addCodePageEA = false;
    // For the checks.
    bool wordWrap = false, viewWrap = false, wrapIndent = false, locked = false, autoLock = false;
    bool syncScroll = false, autoIndent = false, insert = false;
    bool showTabs = false, showSpaces = false, showLineEnds = false;
    bool blockShowTabs = false, blockShowSpaces = false, blockShowLineEnds = false;
    bool openSameBuf = false, openEdit = false, persistentMain = false, debugLog = false;
    bool autoRestore = false;
    bool arranged[5] = {};     // full stack, stack, cascade, tile, minimize
    LONG tileRows = 0, tileColumns = 0;
};

struct MenuItemState {
    USHORT id;
    bool on;
};

MenuFacts CollectMenuFacts(MainWindow* main);
// The enabled state of every item of the enable table.
std::vector<MenuItemState> MenuEnables(const MenuFacts& f);
// The check marks (the tile items included).
std::vector<MenuItemState> MenuChecks(const MenuFacts& f);
// The tile item whose text reads "N x M", 0 for none; 1 x 1 is 2180 itself.
USHORT TileItem(LONG rows, LONG columns);

// "Ctrl+K-B": the key text of the first key bound to a command, empty
// when none is.
std::string MenuKeyText(LONG command);
// Replaces the text after the tab of an item (cut to the bounds an item
// text has).
void SetMenuKeyText(MainWindow* main, HWND menu, USHORT item, const std::string& keys);
void SetCascadeDefault(MainWindow* main, HWND menu, USHORT submenuItem, USHORT defaultItem);

void PrepareMenu(MainWindow* main, HWND menu);
void UpdateMenuEnables(MainWindow* main, HWND menu);
void UpdateMenuChecks(MainWindow* main, HWND menu);
// The menu a command changes: the open popup, else the open pulldown,
// else the current bar.
void RefreshOpenMenu(MainWindow* main);
// Shows the bar that fits the buffer: 2504 for none or a read-only one,
// else 9200 (9206 and 9204 for a detached edit window).
void SwitchModeMenus(MainWindow* main, LONG eWnd, LONG eBuf);

// The list submenus.
void FillHistoryMenu(MainWindow* main, HWND menu);
void FillBufferMenu(MainWindow* main, HWND menu);
void FillEditWindowMenu(MainWindow* main, HWND menu);
void FillMainWindowMenu(MainWindow* main, HWND menu);
void SelectListEntry(MainWindow* main, HWND menu);
// An entry's text: the list's number part, ": " and the name (a name of
// more than 36 characters as "..." and its last 36), at most 47 characters.
enum class ListKind { History, Buffers, EditWindows, MainWindows };
std::string ListEntryText(ListKind kind, LONG index, const std::string& name);
// A name that counts starts with a capital letter 'A' to 'Z'.
inline bool ListNameCounts(const char* name) { return name && name[0] >= 'A' && name[0] <= 'Z'; }
