// WM_COMMAND of a main window client in its three stages: the editor
// commands of the current buffer (through the menu-command table), the
// arrangement of the edit windows, and the window, file and editor-level
// commands. A stage that has nothing to do for an id passes it on.
#include <algorithm>
#include "editor/dialogs/SettingsNotebook.h"
#include <cstdio>
#include "editor/dialogs/AboutBox.h"
#include "editor/dialogs/EditorHelp.h"
#include "editor/engine/BusyState.h"
#include "editor/windows/CloseWindows.h"
#include "editor/windows/CommandSeams.h"
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/StateDump.h"
#include "editor/windows/MainCommands.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/MenuCommandTable.h"
#include "editor/windows/MenuStates.h"
#include "editor/windows/StartWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/WindowPlacement.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/dialogs/BuffersDialog.h"
#include "editor/dialogs/CodePageTable.h"
#include "editor/startup/KeyListing.h"
#include "editor/records/EditOptions.h"

using quillpad::Settings;

namespace {

// Stage 1 ids that run their pair's command with the current cursor.
constexpr USHORT kStageOneIds[] = {
    311,  312,  318,  1303, 1312, 1314, 1316, 1318, 1319, 1321, 1324, 1402, 1406, 1408, 1410, 1412, 1414, 1416,
    1418, 1420, 1422, 1424, 1428, 1430, 1434, 1435, 1436, 1440, 1442, 1444, 1446, 1448, 1450, 1452, 1456, 1458,
    1460, 1462, 1466, 1470, 1471, 1472, 1473, 1474, 1476, 1480, 1484, 1486, 1488, 1492, 1494, 1502, 1506, 1508,
    1510, 1512, 1514, 1516, 1520, 1526, 1528, 1530, 1532, 1534, 1538, 1540, 1542, 1548, 1549, 1550, 1552, 1554,
    1556, 1560, 1562, 1564, 1566, 1568, 1570, 1572, 1574, 1578, 1580, 1582, 1586, 1588, 1590, 1592, 1596, 1600,
    1602, 1604, 1606, 1610, 1611, 1612, 1614, 1704, 1710, 1712, 1772, 1900, 1902, 2164, 2302, 2304, 2306, 2308,
    2316,
};

// Stage 1 ids carried out with another command than their pair's.
struct Remap {
    USHORT menu;
    USHORT command;
};
// RunStageOne names these ten menu ids again in its own condition and searches this table only
// after that test, so a pair added here needs its id added there too.
constexpr Remap kRemapped[] = {
    {1254, 732}, {1256, 718}, {1317, 871}, {1454, 869}, {1521, 887}, {1544, 753},
    {1546, 754}, {1594, 878}, {1598, 1030}, {2174, 1036},
};

// The two ranges stand outside the table because RunStageOne computes their commands. The search
// is linear, so the order of the table's entries does not matter.
bool InStageOne(USHORT id) {
    if ((id >= 1721 && id <= 1730) || (id >= 1741 && id <= 1750)) return true;
    return std::find(std::begin(kStageOneIds), std::end(kStageOneIds), id) != std::end(kStageOneIds);
}

// The high bit of the key state is set while the key is held down; the low bit is a toggle and is
// masked off.
bool CtrlDown() { return (WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000) != 0; }

// Null stands for "no current edit window": the main window is not laid out yet, or nothing exists
// at index EWnd. OnMainCommand and ShowBufferEntry both stop on that null.
EditCursor* CurrentCursor(MainWindow* m) {
    return m->LaidOut && EditWindowAt(m, m->EWnd) ? m->EditCursors[m->EWnd] : nullptr;
}

LONG OpenEditorWindows() {
    LONG n = 0;
    for (LONG s = 0; s < kEditorSlots; ++s) n += MainWindowAt(s) != nullptr;
    return n;
}

// Skips the slot of m itself, so a single open window gives false. The closing commands use this
// to decide whether a progress text goes into the title.
bool AnotherEditorWindow(const MainWindow* m) {
    for (LONG s = 0; s < kEditorSlots; ++s)
        if (s != m->MainWnd && MainWindowAt(s)) return true;
    return false;
}

void SetFrameText(MainWindow* m, const char* text) {
    if (m->hWndFrame) WinSetWindowText(m->hWndFrame, text);
}

// Expects a cursor that is not null and an idle window, which OnMainCommand checks first. The
// groups are tried in order and each returns, so an id reaches the switch only if no earlier group
// claimed it.
void RunStageOne(MainWindow* m, EditCursor* cur, USHORT id) {
    EditBuffer* buf = BufferAt(m, m->EBuf);
    if (id == 1254 || id == 1256 || id == 1317 || id == 1454 || id == 1521 || id == 1544 || id == 1546 || id == 1594 ||
        id == 1598 || id == 2174) {
        for (const Remap& r : kRemapped)
            if (r.menu == id) RunCommand(m, cur, r.command, 0, 0);
        return;
    }
    if (id == 1258) {
        // The command depends on the buffer's present state: 726 when it is read-only, 724 when it
        // is writable or there is no buffer.
        RunCommand(m, cur, buf && buf->ReadOnly ? 726 : 724, 0, 0);
        return;
    }
    if (InStageOne(id)) {
        // The table's answer is kept for ids from kStageOneIds. For the two ranges it is replaced
        // below, where a fixed offset gives the command.
        USHORT command = CommandOfMenuItem(id);
        // 1721 to 1730 give 761 to 770, and 1741 to 1750 give 771 to 780, so the two menu ranges
        // meet in one unbroken run of commands.
        if ((id >= 1721 && id <= 1730)) command = USHORT(id - 960);
        if ((id >= 1741 && id <= 1750)) command = USHORT(id - 970);
        // Command 0 means the id has no pair, and then nothing runs.
        if (command) RunCommand(m, cur, command, 0, 0);
        return;
    }
    switch (id) {
    case 1320:
    case 2153:
        if (buf && buf->Modified) SaveBufferFile(buf, buf->FileName);
        return;
    case 2104:
        if (EditWindow* w = EditWindowAt(m, m->EWnd)) {
            w->Persistent = !w->Persistent;
            SetEditWindowTitle(w, m->MainWnd, m->EWnd, m->EBuf, nullptr);
        }
        return;
    case 2130:
        if (m->MultiMode) RunCommand(m, cur, 756, 0, 0);
        return;
    case 2170: CloseCurrentBuffer(m); return;
    case 2172:
        // Cleared before command 1034 starts, so that the command finds the flag already at 0.
        if (buf) buf->LoadNullAsSpace = 0;
        DoWindowCommand(m, 1034);
        return;
    default: return;
    }
}

// Stage 2: the arrangements of the edit windows come with the arranging
// code; the tile grid is set here already.
void RunStageTwo(MainWindow* m, USHORT id) {
    if (id == 2126) {
        Settings().AutoRestore = !Settings().AutoRestore;
        return;
    }
    if (id >= 2181 && id <= 2195) {
        const LONG n = id - 2179;  // 2 .. 16
        // n - 1 is read as a cell number in a grid four columns wide. 2181 gives n = 2, so 1 row
        // and 2 columns; 2184 gives n = 5, so 2 rows and 1 column; 2195 gives n = 16, so 4 rows
        // and 4 columns.
        Settings().TileRows = (n - 1) / 4 + 1;
        Settings().TileColumns = (n - 1) % 4 + 1;
        (void)m;
    }
}

// The next or previous editor main window after the active one.
void StepMainWindow(MainWindow* m, int step) {
    if (OpenEditorWindows() < 2) {
        StatusMessage(m, "One Quillpad window.", 0, 2, 1, 1);
        return;
    }
    const Main* main = MainObject();
    // Starts from the main window recorded as active; a negative AMwnd means none is recorded, and
    // the window that got the command is used instead.
    LONG slot = main && main->AMwnd >= 0 ? main->AMwnd : m->MainWnd;
    for (int i = 0; i < 10; ++i) {
        // Adding 10 before the remainder keeps the value from going negative: from slot 0 a step
        // of -1 gives 9, and from slot 9 a step of +1 gives 0.
        slot = (slot + step + 10) % 10;
        if (MainWindow* target = MainWindowAt(slot)) {
            WinSetWindowPos(target->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
            // The main frame is raised first, then the edit window last used in it is activated,
            // so that the focus ends in the text and not on the main frame.
            if (EditWindow* w = EditWindowAt(target, target->LastEWnd)) WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
            return;
        }
    }
}

// The next or previous edit window of this main window, indexes 0-19.
void StepEditWindow(MainWindow* m, int step) {
    // With no second edit window to step to, the same keys turn into window command 988 for
    // forward or 986 for backward.
    if (m->EWndCount < 2) {
        DoWindowCommand(m, step > 0 ? 988 : 986);
        return;
    }
    // CycleEWnd is -1 unless the previous step ended on a detached window. In that case the walk
    // goes on from that window and not from EWnd.
    LONG at = m->CycleEWnd >= 0 ? m->CycleEWnd : m->EWnd;
    for (int i = 0; i < kEditWindowsPerMain; ++i) {
        at = (at + step + kEditWindowsPerMain) % kEditWindowsPerMain;
        EditWindow* w = EditWindowAt(m, at);
        if (!w || !w->hWndFrame) continue;
        // A hidden window has to be placed and shown before it can take the activation that
        // follows.
        if (!WinIsWindowShowing(w->hWndFrame)) PlaceEditWindowAt(m, at, TRUE);
        if (WinQueryFocus(HWND_DESKTOP) != w->hWndClient) WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
        // Remembers a detached window as the next starting point; reaching an attached one clears
        // the memory, and EWnd counts again.
        m->CycleEWnd = w->Detached ? at : -1;
        return;
    }
}

void ShowBufferEntry(MainWindow* m, LONG b) {
    EditCursor* cur = CurrentCursor(m);
    EditWindow* w = EditWindowAt(m, m->EWnd);
    if (!cur || !w || !BufferAt(m, b)) return;
    EditBuffer* now = BufferAt(m, m->EBuf);
    // The question comes before anything is changed, so a refusal leaves the cursor and window on
    // the old buffer. Choosing the buffer already shown skips it, since nothing is being left.
    if (now && now->Modified && b != m->EBuf && !QuerySaveOnClose(m, m->EWnd, m->EBuf)) return;
    // The cursor must name the new buffer before it is reset and shown, because both calls work
    // from this cursor.
    cur->eBuf = b;
    ResetEditCursor(cur);
    ShowBufferInWindow(cur, m->EWnd, b);
    if (WinQueryFocus(HWND_DESKTOP) != w->hWndClient) WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
}

void BringEditWindow(MainWindow* m, LONG e) {
    EditWindow* w = EditWindowAt(m, e);
    if (!w || !w->hWndFrame) return;
    // A visible window is only raised in the z-order and keeps its size and position; a hidden one
    // goes through placement.
    if (WinIsWindowShowing(w->hWndFrame)) WinSetWindowPos(w->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    else PlaceEditWindowAt(m, e, TRUE);
    if (WinQueryFocus(HWND_DESKTOP) != w->hWndClient) WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
}

// Help > Key Listing: "kbd_cmds.txt" with every menu command of the bar
// shown, its menu text and its keys, opened in the editor.
void OpenKeyListing(MainWindow* m) {
    std::vector<quillpad::MenuCommandPair> pairs;
    for (const MenuPair& p : MenuCommandTable()) pairs.push_back({p.menu, p.command});
    HWND bar = m->hMenuCurrent;
    const auto kind = bar == m->hMenuEdit ? quillpad::ListingMenu::EditMode
                    : bar == m->hMenuView ? quillpad::ListingMenu::ViewMode : quillpad::ListingMenu::Other;
    auto menuText = [bar](int32_t id) {
        // The zeroed array makes the result an empty string when there is no menu bar or the item
        // has no text. The query is limited to 48 characters, well inside the array.
        char text[140] = {};
        if (bar) WinSendMsg(bar, MM_QUERYITEMTEXT, MPFROM2SHORT(USHORT(id), 48), MPFROMP(text));
        return std::string(text);
    };
    const std::string listing = quillpad::BuildKeyListing(quillpad::Keys(), pairs, kind, Settings().KeyFileName, menuText);
    const std::string name = quillpad::WriteKeyListing(quillpad::Editor().StartDir, listing);
    if (name.empty()) StatusMessage(m, "Cannot write the key listing.", 1, 2, 1, 1);
    else OpenNamedFile(m, name);
}

void CloseAllEditWindows(MainWindow* m) {
    // The current window goes last. EWnd is read afresh on each pass and again after the loop, so
    // a change of current window during the closing is followed.
    for (LONG i = kEditWindowsPerMain - 1; i >= 0; --i)
        if (i != m->EWnd && EditWindowAt(m, i)) CloseEditWindow(m, i);
    if (EditWindowAt(m, m->EWnd)) CloseEditWindow(m, m->EWnd);
}

// Returns 0 for the ids whose handling ends with "return 0".
bool RunStageThree(MainWindow* m, HWND hwnd, USHORT id, MPARAM mp2) {
    // Looked up again here and not handed down, because stage one may just have closed the buffer
    // or changed the current window.
    EditCursor* cur = CurrentCursor(m);
    EditWindow* current = EditWindowAt(m, m->EWnd);
    HWND manager = quillpad::Editor().hwndManager;
    switch (id) {
    case 942:
    case 1136:
    case 1305:
        // The manager window is activated only when there is no current edit window, the manager
        // exists and it does not already have the focus. Otherwise 1305 runs window command 981
        // and the other two ids run 942.
        if (current || !manager || WinQueryFocus(HWND_DESKTOP) == manager) DoWindowCommand(m, id == 1305 ? 981 : 942);
        else WinSetActiveWindow(HWND_DESKTOP, manager);
        return true;
    case 978:
    case 1302: {
        LONG slot = m->MainWnd;
        // A new main window is made when this one already has 19 edit windows or is marked
        // persistent; otherwise the file opens here. The range test on the next line drops a slot
        // number that names no editor window.
        if (m->EWndCount == 19 || m->PersistentMWnd) slot = CreateMain(MainObject(), m->EWndCount);
        if (slot >= 0 && slot < kEditorSlots) OpenNewFile(MainWindowAt(slot), slot);
        return false;
    }
    case 982: case 1210: case 984: case 1208:
        // Without a buffer to work from, these ids reopen the first history entry, provided it
        // begins with a capital letter as a full path with a drive does. An empty entry does
        // nothing.
        if (current && BufferAt(m, m->EBuf)) {
            DoWindowCommand(m, id == 982 || id == 1210 ? 982 : 984);
        } else if (m->History.entries[0][0] >= 'A' && m->History.entries[0][0] <= 'Z') {
            OpenNamedFile(m, m->History.entries[0]);
        }
        return true;
    case 1304: m->History = FileHistory{}; return true;
    case 1306: DoWindowCommand(m, 954); return true;
    case 1308: DoWindowCommand(m, 956); return true;
    case 1310: DoWindowCommand(m, 952); return true;
    case 1322: case 2156: SaveModifiedBuffers(m); return true;
    case 1323: DoWindowCommand(m, 999); return true;
    case 1325:
        // All buffers are saved before the first edit window is closed, so a failure leaves every
        // window in place, though buffers with higher numbers may already be saved.
        for (LONG i = kBuffersPerMain - 1; i >= 0; --i) {
            if (!SaveBufferIfModified(m, i)) return true;  // a busy buffer keeps the window open
        }
        for (LONG i = kEditWindowsPerMain - 1; i >= 0; --i)
            if (EditWindowAt(m, i)) CloseEditWindow(m, i);
        // Posted and not sent, so this command finishes before the frame handles the close.
        WinPostMsg(m->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
        return true;
    case 1326: CloseAllEditWindows(m); return true;
    case 1327:
        // Both flags are set before the first CloseEditWindow call, so they are in force for every
        // window closed below. The current window is left out of the loop and remains for the
        // WM_CLOSE posted at the end.
        m->Closing = 1;
        m->DiscardAll = 1;
        if (AnotherEditorWindow(m)) SetFrameText(m, "Closing and discarding all . . .");
        for (LONG i = kEditWindowsPerMain - 1; i >= 0; --i)
            if (i != m->EWnd && EditWindowAt(m, i)) CloseEditWindow(m, i);
        WinPostMsg(m->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
        return true;
    case 1328: DoWindowCommand(m, 998); return true;
    case 1438:
        if (current && cur) RunCommand(m, cur, 727, 0, 0);
        return true;
    case 2002:
        if (m->MultiMode) DoWindowCommand(m, 979);
        return true;
    case 2004: DoWindowCommand(m, 980); return true;
    case 2008: DoWindowCommand(m, 950); return true;
    case 2014: StepMainWindow(m, +1); return true;
    case 2016: StepMainWindow(m, -1); return true;
    case 2018:
    case 2020: {
        if (id == 2020) m->DiscardOthers = 1;
        m->LastEWnd = m->EWnd;
        if (Main* main = MainObject(); main && m->MainWnd < kEditorSlots) main->AMwnd = m->MainWnd;
        if (AnotherEditorWindow(m))
            SetFrameText(m, m->DiscardOthers ? "Closing and discarding all . . ." : "Closing all . . .");
        // The other windows get WM_CLOSE by WinSendMsg, one after another, each finishing before
        // the next begins. This window's own close is posted afterwards, so it is handled last.
        for (LONG s = kEditorSlots - 1; s >= 0; --s)
            if (MainWindow* other = MainWindowAt(s); other && other != m)
                WinSendMsg(other->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
        WinPostMsg(m->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
        return false;
    }
    case 2022:
        for (LONG s = kEditorSlots - 1; s >= 0; --s)
            if (MainWindow* other = MainWindowAt(s)) {
                StatusMessage(other, "Saving all modified buffers, all Quillpad windows.", 0, 2, 1, 0);
                SaveModifiedBuffers(other);
            }
        return true;
    case 2024:
        if (Main* main = MainObject(); main && m->MainWnd < kEditorSlots) main->AMwnd = m->MainWnd;
        if (AnotherEditorWindow(m)) SetFrameText(m, "Closing and saving all modified . . .");
        for (LONG s = kEditorSlots - 1; s >= 0; --s)
            if (MainWindow* other = MainWindowAt(s); other && other != m) {
                // A window whose buffer is busy stays open with what it holds.
                if (SaveModifiedBuffers(other) == 0) WinSendMsg(other->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
            }
        // The rule for the other windows holds here too: one buffer left unsaved is enough to keep
        // this window open.
        if (SaveModifiedBuffers(m) == 0) WinPostMsg(m->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
        return true;
    case 2102:
        Settings().AutoRestore = 0;
        DoWindowCommand(m, 960);
        return true;
    case 2110:
        // With Ctrl held the step goes to the next main window instead. Posting 2014 brings it
        // back as a new command through all three stages.
        if (CtrlDown()) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(2014), MPFROMLONG(0x10002));
        else StepEditWindow(m, +1);
        return true;
    case 2112:
        if (CtrlDown()) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(2016), MPFROMLONG(0x10002));
        else StepEditWindow(m, -1);
        return true;
    case 2132: case 2134: case 2136:
        if (m->MultiMode) DoWindowCommand(m, id == 2132 ? 964 : id == 2134 ? 966 : 968);
        return true;
    case 2166: DoWindowCommand(m, 962); return true;
    case 2320: DoWindowCommand(m, 970); return true;
    case 2322: DoWindowCommand(m, 972); return true;
    case 2324: DoWindowCommand(m, 974); return true;
    case 2406: ShowHelpPanel(61438); return true;
    case 2408: OpenKeyListing(m); return true;
    case 2422: OpenAboutBox(m); return true;
    case 2452: OpenSettings(m->MainWnd, m->EWnd); return true;
    case 2520: DoWindowCommand(m, 1040); return true;
    case 4400: OpenBuffersDialog(m); return true;
    case 1315:
    case 1496: ShowAsciiTable(); return true;
    case 6200: quillpad::WriteStateDump(0); return true;
    case 6201:
        Settings().DebugLog = !Settings().DebugLog;
        // DebugOn is a second copy of the setting, so both have to change together.
        quillpad::Editor().DebugOn = Settings().DebugLog;
        return true;
    default: break;
    }
    // The id ranges map to indexes from 0: 1331 is history entry 0 and 1350 is entry 19, 2201 is
    // main window slot 0, 2231 is buffer 0 and 2261 is edit window 0. Entries that are empty or no
    // longer exist are ignored.
    if (id >= 1331 && id <= 1350) {
        const char* entry = m->History.entries[id - 1331];
        if (entry[0]) OpenNamedFile(m, entry);
    } else if (id >= 2201 && id <= 2210) {
        MainWindow* target = MainWindowAt(id - 2201);
        if (target && WinQueryFocus(HWND_DESKTOP) != target->hWndClient)
            WinSetActiveWindow(HWND_DESKTOP, target->hWndFrame);
    } else if (id >= 2231 && id <= 2250) {
        ShowBufferEntry(m, id - 2231);
    } else if (id >= 2261 && id <= 2280) {
        BringEditWindow(m, id - 2261);
    }
    (void)mp2;
    return true;
}

}  // namespace

// A buffer is busy through its own loading or wrapping flag, or through any edit window of m whose
// cursor is on it and is busy. A buffer that does not exist counts as not busy.
BOOL IsBufferBusy(MainWindow* m, LONG b) {
    EditBuffer* buf = BufferAt(m, b);
    if (!buf) return FALSE;
    if (buf->LoadingFile.load() || buf->Wrapping.load()) return TRUE;
    for (LONG e = 0; e < kEditWindowsPerMain; ++e) {
        EditCursor* cur = EditWindowAt(m, e) ? m->EditCursors[e] : nullptr;
        if (cur && cur->eBuf == b && IsWindowBusy(cur)) return TRUE;
    }
    return FALSE;
}

// TRUE means nothing is left to save, which includes a missing or unmodified buffer. FALSE means
// the buffer is busy or the save failed, and callers then keep the window open.
BOOL SaveBufferIfModified(MainWindow* m, LONG b) {
    EditBuffer* buf = BufferAt(m, b);
    if (!buf || !buf->Modified) return TRUE;
    if (IsBufferBusy(m, b)) {
        StatusMessage(m, "Buffer busy, not saved: " + std::string(ShortenPath(buf->FileName, 30)), 1, 2, 1, 1);
        return FALSE;
    }
    return SaveBufferFile(buf, buf->FileName);
}

// Returns how many buffers could not be saved. One failure does not stop the rest, unlike command
// 1325, which gives up at the first.
LONG SaveModifiedBuffers(MainWindow* m) {
    LONG left = 0;
    for (LONG b = kBuffersPerMain - 1; b >= 0; --b)
        if (!SaveBufferIfModified(m, b)) ++left;
    return left;
}

BOOL CloseCurrentBuffer(MainWindow* m) {
    EditWindow* w = EditWindowAt(m, m->EWnd);
    if (!w || !BufferAt(m, m->EBuf)) return FALSE;
    m->BufDlgClosing = 0;
    if (!QuerySaveOnClose(m, m->EWnd, m->EBuf)) return FALSE;
    w->Closing = 0;
    // Keeps the number of the buffer being closed, so that the right BufAllocated entry is cleared
    // even if EBuf changes during CloseBuffer.
    const LONG b = m->EBuf;
    if (!CloseBuffer(m, m->EWnd, b)) return FALSE;
    // Reached only after CloseBuffer succeeded; a refusal or failure above leaves the slot
    // allocated. The edit window itself stays, with a title that names no buffer.
    m->BufAllocated[b] = 0;
    SetMainTitle(m, nullptr);
    SetEditWindowTitle(w, m->MainWnd, m->EWnd, kNoIndex, nullptr);
    if (w->hWndClient && WinQueryFocus(HWND_DESKTOP) != w->hWndClient) WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
    if (w->hWndClient) WinInvalidateRect(w->hWndClient, nullptr, FALSE);
    return TRUE;
}

MRESULT OnMainCommand(MainWindow* m, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1);
    EditCursor* cur = CurrentCursor(m);
    // With no buffer or a busy window only stage one is skipped; window and file commands still
    // work. The first two stages do not report whether they acted, so stage three sees every id,
    // and an id handled in two stages would act twice.
    if (cur && BufferAt(m, m->EBuf) && !IsWindowBusy(cur)) RunStageOne(m, cur, id);
    if (EditWindowAt(m, m->EWnd)) RunStageTwo(m, id);
    if (!RunStageThree(m, hwnd, id, mp2)) return 0;
    if (!MainWindowAt(m->MainWnd)) return 0;  // the command closed the window
    WinUpdateWindow(hwnd);
    return WinDefWindowProc(hwnd, WM_COMMAND, mp1, mp2);
}
