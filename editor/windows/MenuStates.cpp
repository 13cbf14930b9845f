// Menu preparation: the texts that follow the state, the key texts, the
// enabled states and check marks, and the swap of the edit-mode and
// view-mode bars.
#include "editor/windows/MenuStates.h"

#include <cstdio>
#include <cstring>
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/KeyListing.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/MenuCommandTable.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/exec/Macro.h"
#include "os2.h"
#include "editor/records/StatusWindow.h"
#include "editor/engine/exec/TextExecutor.h"
#include "editor/records/EditOptions.h"
#include "editor/records/Main.h"
#include "editor/records/TextView.h"

using quillpad::Editor;
using quillpad::Settings;

namespace {

// The mask goes in beside the wanted value, so only its bits change and the item's other
// attributes stay. TRUE next to the id makes the menu search its submenus as well, which lets
// callers pass the bar or popup instead of the pulldown that holds the item.
void SetAttr(HWND menu, USHORT id, USHORT mask, bool on) {
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(mask, on ? mask : 0));
}

// The pointer into the string has to last only for this call, because WinSendMsg returns after the
// menu has handled the message.
void SetText(HWND menu, USHORT id, const std::string& text) {
    WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(id), MPFROMP(text.c_str()));
}

// The selected item, including submenus; 0 when none is (MIT_NONE).
USHORT SelectedItem(HWND menu) {
    // Read as a signed short, MIT_NONE (-1) turns negative and becomes 0 below. Tests such as
    // "selected < 6002" in PrepareMenu therefore treat "nothing selected" as a low id.
    const SHORT id = SHORT(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, MPFROMSHORT(TRUE), MPVOID)));
    return id < 0 ? 0 : USHORT(id);
}

// Accepts the bar of the main window and the bar of its current edit window. The bar of another
// edit window does not count until that window becomes current.
bool IsBarOf(MainWindow* m, HWND menu) {
    if (menu == m->hMenuCurrent) return true;
    EditWindow* w = EditWindowAt(m, m->EWnd);
    return w && menu == w->hMenuCurrent;
}

// The popups that show the list submenus. PrepareMenu fills all the lists for them whatever item
// is selected.
bool IsListPopup(MainWindow* m, HWND menu) {
    if (menu == m->hPopupMain) return true;
    if (StatusWindow* s = m->StatusWnd; s && menu == s->hPopup) return true;
    EditWindow* w = EditWindowAt(m, m->EWnd);
    return w && (menu == w->hPopups[0] || menu == w->hPopups[1]);
}

// Lowers the editor thread while the lists fill, as the menu code does
// around its work.
void LowerPriority() { DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, -31, 0); }

}  // namespace

// The ids run row by row with four columns each: 2 x 3 gives 2179 + 4 * 1 + 3 = 2186, and 4 x 4
// gives 2195, the last id that MenuChecks walks.
USHORT TileItem(LONG rows, LONG columns) {
    // The 0 for sizes outside 1 to 4 matches no tile id in MenuChecks, and SetCascadeDefault takes
    // it as "keep the present default".
    if (rows < 1 || rows > 4 || columns < 1 || columns > 4) return 0;
    if (rows == 1 && columns == 1) return 2180;
    return USHORT(2179 + 4 * (rows - 1) + columns);
}

// Fills the snapshot in two stages: first what is known without a buffer, then, past the early
// return, what is read through the cursor and the buffer. It changes nothing in the window, so
// both update functions can take a snapshot of their own.
MenuFacts CollectMenuFacts(MainWindow* m) {
    MenuFacts f;
    f.editorSlot = m->MainWnd < kEditorSlots;
    EditWindow* w = EditWindowAt(m, m->EWnd);
    // EWnd is used as an array index only once an edit window was found for it.
    EditCursor* cur = w ? m->EditCursors[m->EWnd] : nullptr;
    EditBuffer* buf = BufferAt(m, m->EBuf);
    f.shown = w && cur && buf;
    f.n = m->EWndCount;
    // Each occupied editor slot adds 1. The collector and clipboard windows are looked up
    // separately below.
    for (LONG s = 0; s < kEditorSlots; ++s) f.mn += MainWindowAt(s) != nullptr;
    f.multi = m->MultiMode != 0;
    f.clipboardText = m->ClipboardText != 0;
    f.collectorOpen = MainWindowAt(kCollectorSlot) != nullptr;
    f.clipboardOpen = MainWindowAt(kClipboardSlot) != nullptr;
    f.listModified = m->ListMenuState != 0;
    if (const Main* main = MainObject()) f.mainListModified = main->MainListModified != 0;
    f.searchRan = !InitialFindText().empty();
    f.recording = Recorder().recording;
    f.macroSteps = Recorder().count > 0;
    const auto& s = Settings();
    f.wrapIndent = s.WrapIndent != 0;
    f.autoLock = s.AutoLock != 0;
    f.showTabs = s.ShowTabs != 0;
    f.showSpaces = s.ShowSpaces != 0;
    f.showLineEnds = s.ShowLineEnds != 0;
    f.blockShowTabs = s.BlockShowTabs != 0;
    f.blockShowSpaces = s.BlockShowSpaces != 0;
    f.blockShowLineEnds = s.BlockShowLineEnds != 0;
    f.openSameBuf = s.OpenSameBuf != 0;
    f.openEdit = s.OpenEdit != 0;
    f.persistentMain = m->PersistentMWnd != 0;
    f.debugLog = s.DebugLog != 0;
    f.autoRestore = s.AutoRestore != 0;
    f.tileRows = s.TileRows;
    f.tileColumns = s.TileColumns;
    // The order of ArrangeKind must match arrangeItems in MenuChecks, since the two are paired by
    // index.
    for (int i = 0; i < 5; ++i) f.arranged[i] = m->ArrangeKind[i] != 0;
    // These options belong to the edit window, so they are read even when it shows no buffer.
    if (w) {
        const EditOptions& o = OptionsOf(w);
        f.col = o.ColumnBlocking != 0;
        f.pers = o.PersistentBlocking != 0;
        f.autoIndent = o.AutoIndent != 0;
        f.insert = o.InsertMode != 0;
        f.syncScroll = w->SyncScroll != 0;
    }
    // Everything below dereferences the cursor and the buffer. Without them the remaining facts
    // keep their false defaults, which turns the items that depend on them off.
    if (!f.shown) return f;
    f.hex = cur->Hexedit != 0;
    // Hex mode has no column blocking, so the fact is dropped here. The update functions clear the
    // option itself as well.
    if (f.hex) f.col = false;
    f.ro = buf->ReadOnly != 0;
    f.mod = buf->Modified != 0;
    f.named = buf->FileName[0] != 0;
    f.txt = buf->IsText != 0;
    f.ww = buf->WndWrap != 0;
    f.wordWrap = buf->WordWrap != 0;
    f.viewWrap = buf->ViewWrap != 0;
    f.locked = buf->Locked != 0;
    f.lineEndCRLF = buf->LineEndIsCRLF != 0;
    f.lineEndLF = buf->LineEndIsLF != 0;
    f.fileIsHex = buf->FileIsHex != 0;
    f.undoRecords = CanUndo(buf);
    f.redoRecords = CanRedo(buf);
    f.block = m->EWndCount > 0 && HasBlock(cur);
    f.textBlock = f.block && f.txt;
    // A text block counts as a line block only when both ends stand in column 1. One from column 1
    // to column 5 is a text block but not a line block.
    f.lineBlock = f.textBlock && cur->BlockBegin.column == 1 && cur->BlockEnd.column == 1;
    // Only buffer 0 of the collector is looked at; a collector that is open but empty leaves
    // collectorText false.
    if (MainWindow* c = MainWindowAt(kCollectorSlot)) {
        EditBuffer* cb = BufferAt(c, 0);
        f.collectorText = cb && cb->TextLen > 0;
    }
    if (TextView* v = m->TextViews[m->EWnd])
        f.addCodePageEA = f.named && v->EACodePage.load() == 0 && ULONG(v->CodePage) != Editor().ProcessCodePage;
    return f;
}

// Turns the facts into one row per item and touches no window. The caller applies the rows in
// order, after its own broad pass, so these rules have the last word.
std::vector<MenuItemState> MenuEnables(const MenuFacts& f) {
    // "sh" is the stricter test, for items that need a shown buffer outside hex mode.
    const bool shown = f.shown, sh = f.shown && !f.hex;
    std::vector<MenuItemState> r;
    // Adds a row for off as well as for on, because an item enabled by an earlier update must be
    // disabled again when its condition no longer holds.
    auto set = [&](std::initializer_list<USHORT> ids, bool on) {
        for (USHORT id : ids) r.push_back({id, on});
    };
    set({1302, 1305, 6002, 2300}, f.editorSlot);
    set({1400, 1500, 1608, 1904, 2170, 2172}, shown);
    set({1426, 1464, 1490, 1438, 1466, 1502, 1518, 1524, 1547, 1448, 1450, 1452, 1772}, sh);
    set({1434, 1436}, sh && !f.ww);
    set({1606}, shown && !f.ww);
    set({1428, 1430}, shown && !f.block);
    set({1442}, shown && f.txt);
    set({1510, 1516, 1526, 1528, 1530, 1532, 1536, 1542, 1544, 1546, 1548, 1549, 1576, 1584, 1444}, f.textBlock);
    set({1412, 1414, 1420, 1422, 1424, 1506, 1574, 1598}, f.block);
    set({1418}, f.block && !f.ro);
    set({1586, 1588}, shown && (f.lineBlock || f.col));
    set({1590, 1592}, f.textBlock && f.col);
    set({1538, 1540}, f.textBlock && f.pers);
    set({1521}, f.block && f.col && !f.hex && !f.ro);
    set({1456}, shown && f.txt && !f.lineEndCRLF);
    set({1458}, shown && f.txt && f.lineEndCRLF && !f.hex);
    set({1462}, shown && f.txt && !f.hex && !(f.block && f.col));
    set({1446}, shown && f.mod && !f.hex);
    set({1318}, shown && f.named && !f.hex && !f.ro);
    set({1315, 2164}, shown && !f.ro);
    set({1314, 1316, 1319}, shown && f.named);
    set({1312}, f.n > 0 && shown && f.named);
    set({1317}, shown && f.addCodePageEA);
    set({2174}, shown && f.fileIsHex && (f.lineEndCRLF || f.lineEndLF));
    set({1320, 1324, 2153}, shown && f.mod && !f.ww);
    set({1321, 1323}, f.n > 0);
    set({1402, 1408}, shown && f.mod && f.undoRecords);
    set({1406, 1410}, shown && f.redoRecords);
    set({1416}, shown && !f.ro && f.clipboardText);
    set({1602, 1604}, shown && f.searchRan);
    set({1900}, shown && f.n > 0 && !f.ro);
    set({1902}, !f.recording && f.macroSteps);
    set({2130}, f.multi && shown && f.n >= 2 && !f.hex);
    set({2306, 2308}, f.collectorOpen && shown && !f.hex);
    set({2304}, shown && f.collectorOpen && f.collectorText);
    set({2316}, f.collectorOpen);
    set({2322}, f.clipboardOpen || f.clipboardText);
    set({2324}, f.clipboardOpen);
    set({2104, 2132, 2106, 2108, 2115, 2116, 2122, 2180}, f.n > 0 && f.multi);
    set({1308, 2002, 2134, 2136}, f.multi);
    set({2110, 2112}, f.multi && f.n > 1);
    set({2126}, f.multi && f.n >= 2);
    set({2100, 6006}, f.n >= 1);
    set({1326, 1327}, f.n >= 2);
    set({1325}, f.n >= 1 && f.listModified);
    set({1322, 2156}, f.n > 1 && f.listModified);
    set({2010, 2012, 2014, 2016}, f.mn >= 2);
    set({2018}, f.mn > 0);
    set({2022}, f.mn >= 2 && f.mainListModified);
    set({2102}, !f.detachAll);
    set({6201}, true);
    return r;
}

std::vector<MenuItemState> MenuChecks(const MenuFacts& f) {
    std::vector<MenuItemState> r;
    const USHORT tile = TileItem(f.tileRows, f.tileColumns);
    // At most one of these 15 rows is on. With 2 x 2 the tile id is 2179 + 4 + 2 = 2185, so only
    // 2185 is checked; with 1 x 1 it is 2180, which lies outside the loop and gets its mark from
    // the arrange items below.
    for (USHORT id = 2181; id <= 2195; ++id) r.push_back({id, id == tile});
    // Without a shown buffer no rows are made for these items, so their marks stay as they were.
    if (f.shown) {
        r.push_back({1512, true});
        r.push_back({1434, f.wordWrap && !f.hex});
        r.push_back({1436, f.viewWrap && !f.hex});
        r.push_back({1438, f.wrapIndent && !f.hex});
        r.push_back({1606, f.ro});
        r.push_back({2164, f.locked});
        r.push_back({2166, f.autoLock});
        r.push_back({318, f.hex});
        r.push_back({2130, f.syncScroll});
        r.push_back({1466, f.autoIndent});
        r.push_back({1440, f.insert});
        r.push_back({1900, f.recording});
        r.push_back({1542, f.blockShowTabs});
        r.push_back({1544, f.blockShowSpaces});
        r.push_back({1546, f.blockShowLineEnds});
        r.push_back({1448, f.showTabs});
        r.push_back({1450, f.showSpaces});
        r.push_back({1452, f.showLineEnds});
        r.push_back({1502, f.col});
        r.push_back({1534, f.pers});
    }
    r.push_back({1308, f.openSameBuf});
    r.push_back({1310, f.openEdit});
    r.push_back({2008, f.persistentMain});
    r.push_back({2102, f.multi});
    r.push_back({6201, f.debugLog});
    r.push_back({2126, f.multi && f.autoRestore});
    // An arrangement is marked only while several edit windows share the main window; with one
    // window all five marks are cleared.
    const bool arrangedShown = f.multi && f.n > 1;
    const USHORT arrangeItems[5] = {2116, 2108, 2106, 2180, 2122};
    for (int i = 0; i < 5; ++i) r.push_back({arrangeItems[i], arrangedShown && f.arranged[i]});
    r.push_back({2134, f.multi && f.detachAll});
    r.push_back({2136, f.multi && f.attachAll});
    return r;
}

std::string MenuKeyText(LONG command) {
    const quillpad::KeyAssignment* keys = quillpad::Keys().FindByCommand(command);
    return keys ? quillpad::KeyText(*keys) : std::string();
}

// Keeps the item's label and renews what follows its last tab: "~Save\tF2" with the keys "Ctrl+S"
// becomes "~Save\tCtrl+S". A text without a tab gets the keys appended directly.
void SetMenuKeyText(MainWindow*, HWND menu, USHORT item, const std::string& keys) {
    char text[140] = {};
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(item, 48), MPFROMP(text));
    text[sizeof text - 1] = 0;
    // An empty answer means there is no text to extend, for instance because this menu lacks the
    // item. The table covers more items than a single menu need have.
    if (!text[0]) return;
    std::string s = text;
    if (size_t tab = s.rfind('\t'); tab != std::string::npos) s.resize(tab + 1);
    s += keys;
    // Cuts the result to 139 characters, the size of the buffer less its end zero.
    if (s.size() > sizeof text - 1) s.resize(sizeof text - 1);
    SetText(menu, item, s);
}

// Makes a submenu item act on a plain click: with a conditional cascade the click runs the default
// item, and the submenu opens from its arrow. An item that is missing or has no submenu is left
// alone.
void SetCascadeDefault(MainWindow*, HWND menu, USHORT submenuItem, USHORT defaultItem) {
    MENUITEM mi{};
    if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(submenuItem, TRUE), MPFROMP(&mi)) || !mi.hwndSubMenu) return;
    WinSetWindowBits(mi.hwndSubMenu, QWL_STYLE, MS_CONDITIONALCASCADE, MS_CONDITIONALCASCADE);
    // A default of 0, as TileItem gives for an impossible size, leaves the earlier default in
    // force.
    if (defaultItem) WinSendMsg(mi.hwndSubMenu, MM_SETDEFAULTITEMID, MPFROMSHORT(defaultItem), MPVOID);
}

// Brings a menu up to date before it is used. The lists are filled first, then the texts and keys
// are set, then the enables and checks, and last the list entry is selected.
void PrepareMenu(MainWindow* m, HWND menu) {
    if (!m || !menu || m->Starting || m->Closing || !m->Active) return;
    // With ShowMenu off the main window's bar needs no work; popups are still prepared.
    if (!Settings().ShowMenu && menu == m->hMenuCurrent) return;
    if (!m->LaidOut || m->MainWnd > kCollectorSlot) return;
    const bool bar = IsBarOf(m, menu);
    if (bar) {
        // RefreshOpenMenu uses this handle later. It prefers an open popup, so a popup still
        // recorded is ended and forgotten here, or updates would keep going to it instead of the
        // bar.
        m->hMenuOpen = menu;
        if (m->hPopupOpen) {
            WinSendMsg(m->hPopupOpen, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID);
            m->hPopupOpen = 0;
        }
    }
    const USHORT selected = SelectedItem(menu);
    // This return stands before the window lock below, so there is nothing to release.
    if (bar && (selected == 6004 || selected == 2006 || selected == 6006)) return;
    // Holds back drawing of the menu until the matching call with 0 at the end. A return added in
    // between must release the lock too, or the menu stays unpainted.
    WinLockWindowUpdate(HWND_DESKTOP, menu);
    LowerPriority();
    // The buffer list is refilled on every pass, the other three lists only for the selections
    // tested below or for a list popup.
    FillBufferMenu(m, menu);
    if (selected == 1300 || selected == 2000 || selected == 2152 || IsListPopup(m, menu)) {
        FillHistoryMenu(m, menu);
        FillEditWindowMenu(m, menu);
        FillMainWindowMenu(m, menu);
    }
    LowerPriority();
    // The texts and the walk over the whole command table are done once per menu handle. Setting
    // hMenuPrepared to 0, as SwitchModeMenus does after a swap, forces them again.
    if (menu != m->hMenuPrepared) {
        EditWindow* w = EditWindowAt(m, m->EWnd);
        // These texts end in a bare tab and must be set before the key loop, which puts the key
        // names behind that tab. In the other order the keys would be overwritten.
        SetText(menu, 2132, w && w->Detached ? "~Attach\t" : "~Detach\t");
        SetText(menu, 2115, m->Unrestored ? "~Unrestore\t" : "~Restore\t");
        char quote[40];
        std::snprintf(quote, sizeof quote, "~Quote Indent ( %c )\t", Settings().QuoteChar[0] ? Settings().QuoteChar[0] : '>');
        SetText(menu, 1518, quote);
        for (const MenuPair& p : MenuCommandTable()) {
            if (!p.menu) break;
            const std::string keys = MenuKeyText(p.command);
            // A command without a key leaves the item's text untouched.
            if (!keys.empty()) SetMenuKeyText(m, menu, p.menu, keys);
        }
        m->hMenuPrepared = menu;
    }
    // Selections from 6002 up skip the enables, except in the main popup. With no selection the
    // value is 0, so the enables do run.
    if (selected < 6002 || menu == m->hPopupMain) UpdateMenuEnables(m, menu);
    SelectListEntry(m, menu);
    WinLockWindowUpdate(HWND_DESKTOP, 0);
}

// Works from coarse to fine: renew the clipboard state, set the table's items to one common state,
// apply the single rules of MenuEnables, then the check marks.
void UpdateMenuEnables(MainWindow* m, HWND menu) {
    if (!m || !menu || m->Starting || m->Closing) return;
    // Must come before CollectMenuFacts, which reads ClipboardText. If there is no Main object or
    // the clipboard does not open, the earlier value stays. It is closed at once because other
    // programs cannot open it meanwhile.
    if (Main* main = MainObject(); main && WinOpenClipbrd(main->hab)) {
        m->ClipboardText = ULONG(WinQueryClipbrdData(main->hab, CF_TEXT));
        WinCloseClipbrd(main->hab);
    }
    MenuFacts f = CollectMenuFacts(m);
    WinEnableWindowUpdate(menu, FALSE);
    // The broad pass runs only while the menu's parent is not showing. It starts at row 33 of the
    // table and stops at the end row, whose menu id is 0; earlier rows keep their state.
    if (m->LaidOut && !WinIsWindowShowing(WinQueryWindow(menu, QW_PARENT))) {
        const auto table = MenuCommandTable();
        for (size_t i = kFirstEnabledPair; i < table.size() && table[i].menu; ++i)
            SetAttr(menu, table[i].menu, MIA_DISABLED, !(f.shown && f.n > 0));
    }
    WinEnableWindowUpdate(menu, TRUE);
    // Clears the option itself and not just the fact, so column blocking is still off after the
    // user leaves hex mode.
    if (f.hex) {
        if (EditWindow* w = EditWindowAt(m, m->EWnd)) OptionsOf(w).ColumnBlocking = 0;
    }
    // The rows say "enabled" while the attribute means "disabled", hence the negation.
    for (const MenuItemState& s : MenuEnables(f)) SetAttr(menu, s.id, MIA_DISABLED, !s.on);
    UpdateMenuChecks(m, menu);
}

// Takes a fresh snapshot, so it can also be called on its own. Slots from kEditorSlots on leave
// before any mark is set, but after the hex rule has been applied.
void UpdateMenuChecks(MainWindow* m, HWND menu) {
    if (!m || !menu || m->Starting || m->Closing) return;
    MenuFacts f = CollectMenuFacts(m);
    if (f.hex) {
        if (EditWindow* w = EditWindowAt(m, m->EWnd)) OptionsOf(w).ColumnBlocking = 0;
    }
    if (m->MainWnd >= kEditorSlots) return;
    // A click on the tile item repeats the size in the settings: 2 rows and 3 columns make 2186
    // the default of the submenu under 2180.
    SetCascadeDefault(m, menu, 2180, TileItem(f.tileRows, f.tileColumns));
    SetCascadeDefault(m, menu, 1518, 1512);
    for (const MenuItemState& s : MenuChecks(f)) SetAttr(menu, s.id, MIA_CHECKED, s.on);
    if (f.shown && m->StatusWnd && m->StatusWnd->hButtonWrap)
        WinEnableWindow(m->StatusWnd->hButtonWrap, f.txt && !f.hex);
    WinUpdateWindow(menu);
}

// A popup goes before a bar; when neither handle is set, no menu is updated.
void RefreshOpenMenu(MainWindow* m) {
    if (!m) return;
    if (m->hPopupOpen) UpdateMenuEnables(m, m->hPopupOpen);
    else if (m->hMenuOpen) UpdateMenuEnables(m, m->hMenuOpen);
}

namespace {

// Swaps `shown` for `wanted` under `frame`; true when the bar changed.
bool SwapBars(HWND frame, HWND wanted, HWND other, HWND* current) {
    // An unchanged bar returns false, which spares the frame an update and the caller a renewed
    // preparation of the texts.
    if (!wanted || *current == wanted) return false;
    // The bar that leaves is parked under the object window, and only if this frame really holds
    // it. Otherwise the frame would have two menu children.
    if (other && WinQueryWindow(other, QW_PARENT) == frame) WinSetParent(other, HWND_OBJECT, FALSE);
    WinSetParent(wanted, frame, TRUE);
    // A frame finds its menu by the id FID_MENU, so the new bar needs it before the frame is
    // updated.
    WinSetWindowUShort(wanted, QWS_ID, FID_MENU);
    WinShowWindow(wanted, TRUE);
    *current = wanted;
    // Posted, not sent, so the frame rebuilds its layout after this function has returned and
    // *current already names the new bar.
    WinPostMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_ACCELTABLE | FCF_MENU | FCF_TITLEBAR), MPVOID);
    return true;
}

// Starts at -1, so the first call with a real index counts as a change of edit window.
LONG previousEditIndex = -1;

}  // namespace

void SwitchModeMenus(MainWindow* m, LONG eWnd, LONG eBuf) {
    if (!m || m->Starting || m->Arranging || m->Closing || !m->Ready) return;
    EditBuffer* buf = BufferAt(m, eBuf);
    // No buffer counts as view mode, the same as a read-only one.
    const bool view = !buf || buf->ReadOnly;
    EditWindow* w = EditWindowAt(m, eWnd);
    if (Settings().ShowMenu) {
        DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 15, 0);
        bool swapped = false;
        // An edit window's own bar is swapped only when it is detached or just being detached, and
        // only if both its bars exist.
        if (w && m->MainWnd < kEditorSlots && m->MultiMode && (w->Detached || w->Detaching) && w->hMenuView &&
            w->hMenuEdit && w->hMenuCurrent) {
            HWND wanted = view ? w->hMenuView : w->hMenuEdit, other = view ? w->hMenuEdit : w->hMenuView;
            // The call stands left of "||" on purpose: the other way round, an earlier swap would
            // keep it from running. The same holds for the main bar below.
            swapped = SwapBars(w->hWndFrame, wanted, other, &w->hMenuCurrent) || swapped;
        }
        if (m->hMenuView && m->hMenuEdit && m->hMenuCurrent) {
            HWND wanted = view ? m->hMenuView : m->hMenuEdit, other = view ? m->hMenuEdit : m->hMenuView;
            swapped = SwapBars(m->hWndFrame, wanted, other, &m->hMenuCurrent) || swapped;
        }
        if (swapped) {
            // The new bar has not had its texts set, so the "already prepared" mark is dropped
            // before PrepareMenu runs below.
            m->hMenuPrepared = 0;
            if (HEV pause = Editor().hevPause) DosWaitEventSem(pause, 5);
        }
        DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, -15, 0);
    }
    if (Settings().ToolBar && eWnd != previousEditIndex && m->MainWnd < kEditorSlots) RefreshToolButtons(m);
    // Comes after the swap, so hMenuCurrent already names the bar the user will see.
    if (w && w->Detached && w->hMenuCurrent) PrepareMenu(m, w->hMenuCurrent);
    else if (m->hMenuCurrent) PrepareMenu(m, m->hMenuCurrent);
    // Stored last, because the toolbar test above compares with the index of the previous call.
    previousEditIndex = eWnd;
}
