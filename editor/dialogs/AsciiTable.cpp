// The code-page character table (template 2900): its procedure, the
// selected character, the grid in a code page, and the code page of the
// active edit window and of the editor's message queue.
#include "editor/dialogs/CodePageTable.h"

#include <cstdio>
#include <cstring>
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/DialogTargets.h"
#include "editor/windows/EditorFonts.h"
#include "editor/startup/EditorState.h"
#include "editor/dialogs/MessageDialog.h"
#include "editor/windows/Painting.h"
#include "editor/dialogs/SmallDialogs.h"
#include "editor/engine/TextStore.h"
#include "editor/records/Main.h"
#include "editor/windows/EditorBoxes.h"
#include "os2.h"

namespace {

// The table's state; one table exists at a time. The editor's thread only.
struct TableState {
    HWND window = 0;
    bool ready = false;          // WM_INITDLG done
    USHORT row = 8, column = 8;  // the selected cell, 1..16 each
    BYTE selected = 0;           // the selected character
    ULONG tableCp = 0;           // the code page the grid shows, 0 none valid
    ULONG queueCp = 0;           // the code page last given to the editor's queue
    HSWITCH task = 0;            // the "ASCII Table" task-list entry
    bool filling = false;        // SetTableCodePage runs
};
TableState table;
// The "Ascii:" field's own procedure; kept apart from the table's state,
// since the field hears its WM_DESTROY after the table's.
PFNWP charFieldProc = nullptr;

// Indexed by the kind given to AsciiTableTitle: 0 when the edit window shows the code page, 1 when
// only the table does, 2 when the editor's queue has been given it.
const char* const kKinds[] = {"Active Window", "ASCII Table", "Set Process"};

// The active edit window of the active main window, found anew each time.
EditParts ActiveEdit() {
    const Main* m = MainObject();
    MainWindow* main = MainWindowAt(m ? m->AMwnd : -1);
    // Empty parts stand for no active edit window, which the message handlers recognise by a null
    // view.
    return main ? TargetOf(main->MainWnd, main->EWnd) : EditParts{};
}

// Rows are the high half of the byte and columns the low half, both counted from 1. Row 5, column
// 2 is 4 * 16 + 1 = 65, the letter A; row 16, column 16 is 255. SelectChar does the reverse.
BYTE CellChar(USHORT row, USHORT column) { return BYTE((row - 1) * 16 + (column - 1)); }

const char* NameOf(ULONG cp) {
    const CodePageEntry* e = FindCodePage(cp);
    return e ? e->name : "";
}

void Beep(ULONG hz) {
    if (!quillpad::Settings().NoBeeps) DosBeep(hz, 100);
}

// A code page error in the message dialog, over the active edit window.
void CodePageError(HWND owner, const std::string& text) {
    EditParts p = ActiveEdit();
    ShowMessageDialog(p.main, p.main ? p.main->EWnd : 0, owner, "Codepage Error", text, 0, kMessageButtonsOk);
}

// Fills the grid with the characters of a code page. False when the code
// page cannot be shown (after the "Codepage Error").
bool SetTableCodePage(HWND grid, ULONG cp) {
    // While this is set, WM_CONTROL ignores the grid's selection notices, so selecting the cell
    // again below is not taken for a choice by the user. Both ways out of the function must clear
    // it, or the grid would stop answering clicks.
    table.filling = true;
    ULONG result = 0;
    if (HPS hps = WinGetPS(grid)) {
        // The code page is tried on a presentation space of the grid and read back. A refused one
        // leaves the result at 0, and the table keeps the code page it had.
        if (GpiSetCp(hps, cp)) result = GpiQueryCp(hps);
        WinReleasePS(hps);
    }
    if (!result) {
        table.filling = false;
        CodePageError(grid, "\nFailed to query active codepage");
        return false;
    }
    table.tableCp = result;
    // Drawing is held back while 256 cells change, and the whole grid is then painted once.
    WinEnableWindowUpdate(grid, FALSE);
    bool failed = false;
    for (USHORT row = 1; row <= 16 && !failed; ++row)
        for (USHORT column = 1; column <= 16; ++column) {
            MPARAM cell = MPFROM2SHORT(row, column);
            // Owner-drawn cells make the grid send WM_DRAWITEM to the dialog, which is how
            // DrawCell gets to paint them.
            if (!WinSendMsg(grid, VM_SETITEMATTR, cell, MPFROM2SHORT(VIA_TEXT | VIA_OWNERDRAW, TRUE))) {
                // The two pitches tell which step the grid refused: the high one the cell's
                // attributes, the low one its text. The rest of the row is still tried, and then
                // the outer loop stops.
                Beep(1000);
                failed = true;
                continue;
            }
            char text[2] = {char(CellChar(row, column)), 0};
            if (!WinSendMsg(grid, VM_SETITEM, cell, MPFROMP(text))) {
                Beep(300);
                failed = true;
            }
        }
    // The selection survives a change of code page: the same cell, and so the same byte, stays
    // selected and only its glyph differs.
    WinSendMsg(grid, VM_SELECTITEM, MPFROM2SHORT(table.row, table.column), MPVOID);
    WinEnableWindowUpdate(grid, TRUE);
    WinInvalidateRect(grid, nullptr, FALSE);
    table.filling = false;
    return true;
}

// Shows the byte as decimal and as two hexadecimal digits, so 119 appears as 119 and 77, and 7 as
// 7 and 07. The character itself is painted by SelectedCharProc once its field is invalidated.
void ShowSelectedChar(HWND dlg) {
    char text[8];
    std::snprintf(text, sizeof text, "%u", unsigned(table.selected));
    WinSetDlgItemText(dlg, kTableDecimal, text);
    std::snprintf(text, sizeof text, "%02X", unsigned(table.selected));
    WinSetDlgItemText(dlg, kTableHex, text);
    WinInvalidateRect(WinWindowFromID(dlg, kTableSelectedChar), nullptr, FALSE);
}

// The reverse of CellChar: 65 gives row 65 / 16 + 1 = 5 and column 65 % 16 + 1 = 2. The state is
// changed before the grid is told, because the grid's notices and DrawCell both go by it.
void SelectChar(HWND dlg, BYTE ch) {
    table.selected = ch;
    table.row = USHORT(ch / 16 + 1);
    table.column = USHORT(ch % 16 + 1);
    WinSendDlgItemMsg(dlg, kTableGrid, VM_SELECTITEM, MPFROM2SHORT(table.row, table.column), MPVOID);
    ShowSelectedChar(dlg);
}

// The selected character in the "Ascii:" field, in the table's code page
// with the editor's font.
MRESULT EXPENTRY SelectedCharProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Only painting is replaced. Everything else goes to the field's former procedure, or to the
    // default one as long as that has not been stored.
    if (msg != WM_PAINT) return charFieldProc ? charFieldProc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    // Switches the space to RGB colours; without this the numbers used below would be taken as
    // colour indexes.
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(hps, &r, WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0));
    const quillpad::SettingsRecord& s = quillpad::Settings();
    // The editor's font is used only if the code page was accepted and the font could be made;
    // otherwise the field draws with its default font.
    if (table.tableCp && GpiSetCp(hps, table.tableCp) &&
        CreateNamedFont(hps, 1, s.FontName, s.FontSize, 0, table.tableCp) != GPI_ERROR)
        GpiSetCharSet(hps, 1);
    const char ch = char(table.selected);
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(hps, 1, const_cast<char*>(&ch), TXTBOX_COUNT, box);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    // Text is placed by its baseline, so the descender is added after centring the full height. In
    // a field 40 high, a font 16 high with a descender of 3 starts at (40 - 16) / 2 + 3 = 15.
    POINTL at{(r.xRight - (box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x)) / 2,
              (r.yTop - fm.lMaxBaselineExt) / 2 + fm.lMaxDescender};
    GpiSetColor(hps, 0x000000);
    GpiSetBackMix(hps, BM_LEAVEALONE);
    // Character 0 has no glyph to show, so the field stays blank.
    if (ch) GpiCharStringAt(hps, &at, 1, const_cast<char*>(&ch));
    // The default set is selected first, because a font that is in use cannot be deleted.
    GpiSetCharSet(hps, 0);
    GpiDeleteSetId(hps, 1);
    WinEndPaint(hps);
    return 0;
}

// One cell of the grid: the character centred, white on blue when selected.
MRESULT DrawCell(POWNERITEM item) {
    HPS hps = item->hps;
    // The grid packs the cell into one number, the row in the low 16 bits and the column in the
    // high 16.
    const USHORT row = USHORT(item->idItem & 0xFFFF), column = USHORT(ULONG(item->idItem) >> 16);
    const BYTE ch = CellChar(row, column);
    const bool selected = ch == table.selected;
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(hps, &item->rclItem, selected ? 0x0000FF : WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0));
    // Set at each cell, as nothing here relies on what an earlier draw left in the space. With no
    // valid code page the space keeps its own.
    if (table.tableCp) GpiSetCp(hps, table.tableCp);
    if (ch) {
        const char c = char(ch);
        POINTL box[TXTBOX_COUNT] = {};
        GpiQueryTextBox(hps, 1, const_cast<char*>(&c), TXTBOX_COUNT, box);
        FONTMETRICS fm{};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        const RECTL& r = item->rclItem;
        // Centred as in SelectedCharProc, but measured from the cell's own corner: a glyph 8 wide
        // in a cell from 100 to 120 starts at 100 + (20 - 8) / 2 = 106.
        POINTL at{r.xLeft + (r.xRight - r.xLeft - (box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x)) / 2,
                  r.yBottom + (r.yTop - r.yBottom - fm.lMaxBaselineExt) / 2 + fm.lMaxDescender};
        GpiSetColor(hps, selected ? 0xFFFFFF : 0x000000);
        GpiSetBackMix(hps, BM_LEAVEALONE);
        GpiCharStringAt(hps, &at, 1, const_cast<char*>(&c));
    }
    // Tells the grid that the cell is drawn, so that it does not draw its own version over it.
    return MRFROMLONG(TRUE);
}

// The view of the active edit window redrawn in a code page; false when
// its window cannot show it.
bool ShowViewIn(const EditParts& p, ULONG cp) {
    EditWindow* wnd = EditWindowAt(p.main, p.main->EWnd);
    if (!wnd || !p.view) return false;
    HPS hps = WinGetPS(wnd->hWndClient);
    // The code page is tried on the window before the view is touched, so a refused one leaves the
    // text as it was.
    const bool accepted = hps && GpiSetCp(hps, cp);
    if (hps) WinReleasePS(hps);
    if (!accepted) return false;
    // The view is changed before the window is repainted and its title set, since both calls are
    // handed this view's data.
    p.view->CodePage = LONG(cp);
    p.view->CodePageForced = 1;
    p.view->FullRedraw = 1;
    WinInvalidateRect(wnd->hWndClient, nullptr, FALSE);
    RepaintEditWindow(p.view, p.main->EWnd, TRUE);
    SetEditWindowTitle(wnd, p.main->MainWnd, p.main->EWnd, p.view->EBuf, nullptr);
    return true;
}

ULONG ComboNumber(HWND dlg) {
    char text[16] = {};
    WinQueryDlgItemText(dlg, kTableCodePages, sizeof text, text);
    return CodePageOfText(text);
}

void SelectComboEntry(HWND dlg, ULONG cp) {
    // The list index serves as the entry's position because OnInitDlg appends the code pages in
    // list order. A code page outside the list leaves the selection alone.
    for (int i = 0; i < kCodePageCount; ++i)
        if (CodePageList()[i].number == cp) WinSendDlgItemMsg(dlg, kTableCodePages, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
}

void SetQueueCodePage(ULONG cp) {
    if (const Main* m = MainObject()) WinSetCp(m->hmq, cp);
    table.queueCp = cp;
}

// ---------------------------------------------------------------- messages

MRESULT OnInitDlg(HWND hwnd) {
    table.window = hwnd;
    // Until this turns true at the end, activation and combo box changes are ignored. Filling the
    // dialog causes such messages, and they would otherwise act on a table that is half set up.
    table.ready = false;
    table.row = table.column = 8;
    // The middle cell is 7 * 16 + 7 = 119, the letter w; activation later replaces it with the
    // character at the cursor.
    table.selected = CellChar(8, 8);
    EditParts p = ActiveEdit();
    ApplyDialogFont(hwnd);
    ColorDialogItems(hwnd, {kTableCodePages}, {kTableInsert, kTableReset, kTableApply, kTableSet});
    // A saved place is used when it lies on the screen; a damaged one is ignored.
    const quillpad::PositionRecord& pos = quillpad::Ini().asciiWndPos;
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // The corner must lie more than 16 pixels inside the right and top edges, so that part of the
    // window can be reached: on a screen 1024 wide, 1007 is used and 1008 is not. The saved size
    // only shows that the record is filled; the window is moved, not resized.
    if (pos.cx > 0 && pos.cy > 0 && pos.x >= 0 && pos.y >= 0 && pos.x < cx - 16 && pos.y < cy - 16)
        WinSetWindowPos(hwnd, HWND_TOP, pos.x, pos.y, 0, 0, SWP_MOVE | SWP_ZORDER);
    SWCNTRL entry{};
    entry.hwnd = hwnd;
    PPIB pib = nullptr;
    entry.idProcess = DosGetInfoBlocks(nullptr, &pib) == NO_ERROR && pib ? pib->pib_ulpid : 0;
    entry.uchVisibility = SWL_VISIBLE;
    entry.fbJump = SWL_JUMPABLE;
    entry.bProgType = 3;  // a window-system program
    std::snprintf(entry.szSwtitle, sizeof entry.szSwtitle, "ASCII Table");
    // The handle is kept because the task-list entry has to be removed again, by CloseTable or by
    // WM_DESTROY.
    table.task = WinAddSwitchEntry(&entry);
    const Main* m = MainObject();
    table.queueCp = m ? WinQueryCp(m->hmq) : 0;
    // The grid starts in the edit window's own code page if it has one, and otherwise in that of
    // the queue.
    table.tableCp = p.view && p.view->CodePage ? ULONG(p.view->CodePage) : table.queueCp;
    HWND grid = WinWindowFromID(hwnd, kTableGrid);
    const char font[] = "8.Helv";
    WinSetPresParam(grid, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
    HWND field = WinWindowFromID(hwnd, kTableSelectedChar);
    // The former procedure is stored only when subclassing worked, so a failure does not erase one
    // already known.
    if (PFNWP own = WinSubclassWindow(field, SelectedCharProc)) charFieldProc = own;
    for (int i = 0; i < kCodePageCount; ++i) {
        char number[12];
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(CodePageList()[i].number));
        WinSendDlgItemMsg(hwnd, kTableCodePages, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(number));
    }
    SelectComboEntry(hwnd, table.tableCp);
    SetAsciiTableTitle(hwnd, 1, NameOf(table.tableCp));
    SetTableCodePage(grid, table.tableCp);
    ShowSelectedChar(hwnd);
    WinShowWindow(hwnd, TRUE);
    table.ready = true;
    // FALSE leaves the first focus to the dialog manager, as none was set here.
    return MRFROMLONG(FALSE);
}

void OnActivate(HWND hwnd, bool active) {
    EditParts p = ActiveEdit();
    if (!active || !table.ready || !p.view || !p.cur || !p.buf) return;
    // Each activation picks up the character at the text cursor. A cursor at the end of the text
    // has none, so 0 is selected and the field shows blank.
    SelectChar(hwnd, p.cur->CursorOffset < p.buf->TextLen ? GetCharAt(p.cur, p.cur->CursorOffset) : 0);
}

void OnComboChange(HWND hwnd) {
    if (!table.ready) return;
    char text[16] = {}, entry[16] = {};
    WinQueryDlgItemText(hwnd, kTableCodePages, sizeof text, text);
    // Fewer than three characters count as a number still being typed, so 43 on the way to 437
    // causes no error.
    if (std::strlen(text) < 3) return;
    LONG i = LONGFROMMR(WinSendDlgItemMsg(hwnd, kTableCodePages, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    // Without a selection the entry stays empty and so differs from the typed text, which ends the
    // function below.
    if (i >= 0) WinSendDlgItemMsg(hwnd, kTableCodePages, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof entry), MPFROMP(entry));
    if (std::strcmp(text, entry) != 0) return;  // being typed: Apply takes it
    ULONG cp = CodePageOfText(entry);
    if (!FindCodePage(cp)) {
        // With 0 here OnSet does nothing and the cells are drawn without setting a code page,
        // until a valid one is chosen.
        table.tableCp = 0;
        return;
    }
    if (SetTableCodePage(WinWindowFromID(hwnd, kTableGrid), cp)) {
        ShowSelectedChar(hwnd);
        SetAsciiTableTitle(hwnd, 1, NameOf(cp));
    }
}

void OnApply(HWND hwnd) {
    // Takes the number from the text field, not from the selected entry, so a typed one counts as
    // well.
    const ULONG cp = ComboNumber(hwnd);
    if (!FindCodePage(cp)) {
        CodePageError(hwnd, "\nCodepage " + std::to_string(cp) + " is not supported.\nMake selection from the codepage list.");
        table.tableCp = 0;
        return;
    }
    if (!SetTableCodePage(WinWindowFromID(hwnd, kTableGrid), cp)) return;
    ShowSelectedChar(hwnd);
    SetAsciiTableTitle(hwnd, 1, NameOf(cp));
    // The title first says that only the table has the code page, and changes to the active window
    // once the view has accepted it.
    if (ShowViewIn(ActiveEdit(), table.tableCp)) SetAsciiTableTitle(hwnd, 0, NameOf(table.tableCp));
}

void OnSet(HWND hwnd) {
    EditParts p = ActiveEdit();
    // Nothing is given to the queue unless there is a view to show it in and the table has a valid
    // code page.
    if (!p.view || !table.tableCp) return;
    SetQueueCodePage(table.tableCp);
    ShowViewIn(p, table.tableCp);
    SetAsciiTableTitle(hwnd, 2, NameOf(table.tableCp));
}

// Returns the table, the queue and the active view to the editor's process code page; does nothing
// while that is 0. The queue is given it even if the grid could not show it.
void OnReset(HWND hwnd) {
    const ULONG cp = quillpad::Editor().ProcessCodePage;
    if (!cp) return;
    SelectComboEntry(hwnd, cp);
    if (SetTableCodePage(WinWindowFromID(hwnd, kTableGrid), cp)) ShowSelectedChar(hwnd);
    SetQueueCodePage(cp);
    ShowViewIn(ActiveEdit(), cp);
    SetAsciiTableTitle(hwnd, 2, NameOf(cp));
}

void CloseTable(HWND hwnd) {
    // A minimized window has the position of its icon, so the place saved earlier is kept.
    if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED)) {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        quillpad::PositionRecord& pos = quillpad::Ini().asciiWndPos;
        pos = {};
        pos.fl = LONG(swp.fl);
        pos.cy = swp.cy;
        pos.cx = swp.cx;
        pos.y = swp.y;
        pos.x = swp.x;
    }
    if (table.task) WinRemoveSwitchEntry(table.task);
    table.task = 0;
    // Cleared before the window is destroyed, so WM_DESTROY no longer takes it for the current
    // table and does not remove the task-list entry a second time.
    table.window = 0;
    table.ready = false;
    WinDestroyWindow(hwnd);
}

}  // namespace

std::string AsciiTableTitle(int kind, const char* name) {
    // A kind outside 0 to 2 is treated as 1, and a null name leaves the part after "Codepage"
    // blank, so no caller can index past the list.
    return std::string(kKinds[kind >= 0 && kind < 3 ? kind : 1]) + " - Codepage " + (name ? name : "");
}

void SetAsciiTableTitle(HWND hwnd, int kind, const char* name) { WinSetWindowText(hwnd, AsciiTableTitle(kind, name).c_str()); }

// The stored handle is also checked with the window system, so one that outlived its window counts
// as no table.
HWND AsciiTableWindow() { return table.window && WinIsWindow(0, table.window) ? table.window : 0; }

// An open table is reused and brought to the front, which keeps the single state record tied to
// one window.
void ShowAsciiTable() {
    HWND hwnd = AsciiTableWindow();
    if (!hwnd) hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, AsciiTableDlgProc, quillpad::Editor().hmodEditor, kAsciiTableId, nullptr);
    if (!hwnd) return;
    WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, kTableGrid));
}

MRESULT EXPENTRY AsciiTableDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    // Closing and destroying are handled ahead of the checks for a main window and a view, so the
    // table can still go away after the last of them has.
    case WM_CLOSE: CloseTable(hwnd); return 0;
    case WM_DESTROY:
        if (table.window == hwnd) {
            if (table.task) WinRemoveSwitchEntry(table.task);
            // Reached with a live state only when the window was destroyed without CloseTable, for
            // example with its desktop. charFieldProc is kept, as the field still needs it for its
            // own WM_DESTROY.
            table = TableState{};
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default: break;
    }
    if (!MainObject() || !MainWindowAt(MainObject()->AMwnd)) return 0;
    EditParts p = ActiveEdit();
    // Posted rather than sent, so the current message is finished before the table closes for want
    // of an edit window.
    if (!p.view) WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
    switch (msg) {
    case WM_INITDLG: return OnInitDlg(hwnd);
    case WM_ACTIVATE: OnActivate(hwnd, SHORT1FROMMP(mp1) != 0); return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_CONTROL: {
        const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
        if (id == kTableGrid && !table.filling && (code == VN_SELECT || code == VN_ENTER)) {
            table.row = SHORT1FROMMP(mp2);
            table.column = SHORT2FROMMP(mp2);
            table.selected = CellChar(table.row, table.column);
            ShowSelectedChar(hwnd);
            // The whole grid is redrawn because two cells change: the one that loses the blue and
            // the one that gains it.
            WinInvalidateRect(WinWindowFromID(hwnd, kTableGrid), nullptr, FALSE);
            // Moving the selection only shows a character; Enter or a double click in the grid
            // also inserts it.
            if (code == VN_ENTER) InsertTableCharacter(InsertFrom::Grid, table.selected);
        } else if (id == kTableCodePages && code == CBN_EFCHANGE) {
            OnComboChange(hwnd);
        }
        return 0;
    }
    case WM_DRAWITEM:
        if (SHORT1FROMMP(mp1) == kTableGrid) return DrawCell(static_cast<POWNERITEM>(PVOIDFROMMP(mp2)));
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_MEASUREITEM: return 0;
    case WM_COMMAND:
    // Closing from the system menu arrives here as SC_CLOSE, so both messages share the one switch
    // and end in CloseTable, which saves the position.
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case kTableInsert: InsertTableCharacter(InsertFrom::Button, table.selected); return 0;
        case kTableApply: OnApply(hwnd); return 0;
        case kTableSet: OnSet(hwnd); return 0;
        case kTableReset: OnReset(hwnd); return 0;
        case DID_CANCEL:
        case kCloseButtonCommand:
        case SC_CLOSE: CloseTable(hwnd); return 0;
        default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
        }
    case WM_HELP: return AnswerDialogHelp(hwnd, mp1, mp2, kTableHelp);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
