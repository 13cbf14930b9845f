// OpenSettings, SettingsDlgProc and what the notebook's pages share.
#include "editor/dialogs/SettingsNotebook.h"
#include <algorithm>
#include <cstring>
#include "editor/dialogs/DialogHelp.h"
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/EditorHelp.h"
#include "editor/startup/EditorState.h"
#include "editor/dialogs/SettingsState.h"
#include "os2/pmdlg.h"
#include "os2/pmgpi.h"
#include "editor/records/EditWindow.h"
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"
#include "tarncore/tarncore.h"

using quillpad::Editor;
using quillpad::Settings;

namespace {

// Runs the settings notebook: a modeless dialog that loads five page dialogs, sizes itself to the
// largest and stays open until it is saved or closed. OpenSettings records the target window and
// loads the dialog if none is open; WM_INITDLG then fills the shared state that Notebook()
// returns. The pages, their notebook ids and this table share one index, which ties a selected tab
// to its dialog, first control and help panel. CloseSettings clears the handles before it destroys
// the window, and the next opening starts from empty arrays.
struct PageSpec {
    ULONG id;
    const char* tab;
    const char* status;
    PFNWP proc;
    USHORT firstControl;
};
// The order here is the order of the tabs and the index into the state's pages and pageIds.
// OpenSettings expects the first entry to be the page that holds control 3102.
const PageSpec kPages[kSettingsPages] = {
    {3100, "Options", "Editor options", OptionsPageProc, 3102},
    {3200, "Controls", "Editor controls", ControlsPageProc, 3202},
    {3300, "More Controls", "More controls", MoreControlsPageProc, 3302},
    {3400, "Display", "Display settings", DisplayPageProc, 3402},
    {3500, "Font/Color", "Font/Color settings", FontColorPageProc, 3502},
};
constexpr SHORT kPageButtonSize = 22;

// The major tab's size: the text box of the widest tab text in the
// notebook's font, 8 more each way.
void SizeTabs(HWND book) {
    LONG cx = 0, cy = 0;
    if (HPS hps = WinGetPS(book)) {
        for (const PageSpec& spec : kPages) {
            POINTL box[TXTBOX_COUNT] = {};
            if (!GpiQueryTextBox(hps, LONG(std::strlen(spec.tab)), const_cast<char*>(spec.tab), TXTBOX_COUNT, box)) continue;
            // Width and height are maximised separately over all tabs: a widest text of 60 and a
            // tallest of 14 give 68 by 22.
            cx = std::max<LONG>(cx, box[TXTBOX_TOPRIGHT].x - box[TXTBOX_TOPLEFT].x + 8);
            cy = std::max<LONG>(cy, box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y + 8);
        }
        WinReleasePS(hps);
    }
    // When no text could be measured both values are still 0, and a text without extent gives just
    // the margin of 8; a fixed size stands in for either.
    if (cx <= 8 || cy <= 8) cx = 96, cy = 20;
    WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(SHORT(cx), SHORT(cy)), MPFROMSHORT(BKA_MAJORTAB));
    WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(kPageButtonSize, kPageButtonSize), MPFROMSHORT(BKA_PAGEBUTTON));
}

// The notebook holds the largest page; the frame holds the notebook (4
// units higher).
void SizeToPages(HWND dlg, HWND book, LONG pageCx, LONG pageCy) {
    RECTL r{0, 0, pageCx, pageCy};
    // FALSE asks for the reverse calculation: the rectangle goes in as the page's size and comes
    // back as the notebook's.
    WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&r), MPFROMSHORT(FALSE));
    SWP at{};
    WinQueryWindowPos(book, &at);
    const LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
    WinSetWindowPos(book, 0, at.x, at.y, cx, cy, SWP_SIZE | SWP_MOVE);
    // The notebook's left margin is repeated on the right. At (10, 40) with 400 by 300 the client
    // area becomes 420 by 344, and WinCalcFrameRect then adds the frame's borders and title bar.
    RECTL frame{0, 0, at.x * 2 + cx, at.y + cy + 4};
    WinCalcFrameRect(dlg, &frame, FALSE);
    WinSetWindowPos(dlg, 0, 0, 0, frame.xRight - frame.xLeft, frame.yTop - frame.yBottom, SWP_SIZE);
}

// Loads and inserts the pages; the size of the largest as it was loaded.
SIZEL InsertPages(HWND dlg, HWND book) {
    SettingsState& s = Notebook();
    SIZEL largest{0, 0};
    for (int i = 0; i < kSettingsPages; ++i) {
        const PageSpec& spec = kPages[i];
        HWND page = WinLoadDlg(dlg, 0, spec.proc, Editor().hmodEditor, spec.id, nullptr);
        SWP swp{};
        if (page && WinQueryWindowPos(page, &swp)) {
            // The size is taken before the page is attached, because BKA_AUTOPAGESIZE lets the
            // notebook resize it afterwards.
            largest.cx = std::max<LONG>(largest.cx, swp.cx);
            largest.cy = std::max<LONG>(largest.cy, swp.cy);
        }
        ULONG id = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPFROMLONG(0),
                                         MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
        // Both values are stored even when loading or inserting failed, so that the index still
        // matches kPages; users of the arrays test for 0.
        s.pages[i] = page;
        s.pageIds[i] = id;
        if (!id) continue;
        WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(spec.tab));
        WinSendMsg(book, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(spec.status));
        if (page) WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page));
    }
    s.topPage = s.pageIds[0];
    return largest;
}

MRESULT OnInitDlg(HWND dlg, MPARAM mp1, MPARAM mp2) {
    SettingsState& s = Notebook();
    // This must come early: SettingsPage answers 0 while it is unset, and OpenSettings tells by it
    // whether loading worked.
    s.dialog = dlg;
    // The font is set before SizeTabs, which measures the tab texts in the notebook's font.
    SetPageFont(dlg);
    s.book = WinWindowFromID(dlg, kSettingsNotebook);
    AddCloseButton(dlg);
    SizeTabs(s.book);
    // The pages must be in before the frame is sized, since their largest size decides it.
    const SIZEL page = InsertPages(dlg, s.book);
    SizeToPages(dlg, s.book, page.cx, page.cy);
    WinSendMsg(s.book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND), MPFROMSHORT(BKA_BACKGROUNDPAGECOLORINDEX));
    ColorDialogItems(dlg, {}, {DID_OK, kSettingsUndo});
    if (HWND more = SettingsPage(3300)) ColorDialogItems(more, {3302, 3304, 3306, 3308}, {});
    if (MainWindow* main = NotebookMain()) CenterDialog(main->hWndFrame, dlg, 0, 0);
    return WinDefDlgProc(dlg, WM_INITDLG, mp1, mp2);
}

// The page on top gets the focus on its first control.
void FocusTopPage() {
    SettingsState& s = Notebook();
    for (int i = 0; i < kSettingsPages; ++i)
        if (s.pageIds[i] == s.topPage && s.pages[i])
            if (HWND first = WinWindowFromID(s.pages[i], kPages[i].firstControl)) WinSetFocus(HWND_DESKTOP, first);
}

MRESULT OnControl(HWND dlg, MPARAM mp1, MPARAM mp2) {
    if (SHORT1FROMMP(mp1) == kSettingsNotebook && SHORT2FROMMP(mp1) == BKN_PAGESELECTED) {
        // The new top page is recorded first because FocusTopPage looks it up. The tab's own page
        // then takes the focus from the notebook.
        if (auto* psn = static_cast<PPAGESELECTNOTIFY>(PVOIDFROMMP(mp2))) Notebook().topPage = psn->ulPageIdNew;
        FocusTopPage();
        return 0;
    }
    return WinDefDlgProc(dlg, WM_CONTROL, mp1, mp2);
}

// The page dialog id of the page on top.
ULONG TopPageDialog() {
    const SettingsState& s = Notebook();
    for (int i = 0; i < kSettingsPages; ++i)
        if (s.pageIds[i] == s.topPage) return kPages[i].id;
    return kPages[0].id;
}

// Runs the pages' init functions again on the open dialogs; the notebook itself stays open on the
// same tab.
void UndoPages() {
    InitOptionsPage(SettingsPage(3100));
    InitControlsPage(SettingsPage(3200));
    InitMoreControlsPage(SettingsPage(3300));
    InitDisplayPage(SettingsPage(3400));
    InitFontColorPage(SettingsPage(3500));
}

MRESULT OnCommand(HWND dlg, MPARAM mp1, MPARAM mp2) {
    switch (SHORT1FROMMP(mp1)) {
    case DID_OK:
        // When SaveSettings reports failure the notebook stays open with the entries still in it.
        if (SaveSettings()) CloseSettings();
        return 0;
    case kSettingsUndo: UndoPages(); return 0;
    case kSettingsHelp: AskHelpPanel(TopPageDialog()); return 0;
    case DID_CANCEL:
    case 21002:
    case SC_CLOSE: CloseSettings(); return 0;
    default: return WinDefDlgProc(dlg, WM_COMMAND, mp1, mp2);
    }
}

MRESULT OnPresParamChanged(HWND dlg, MPARAM mp1, MPARAM mp2) {
    char font[64] = {};
    // The font is asked of the notebook, and before its handle is known nothing is stored. The
    // length passed is one short of the array, so the last zero stays.
    if (LONGFROMMP(mp1) == PP_FONTNAMESIZE && Notebook().book &&
        WinQueryPresParam(Notebook().book, PP_FONTNAMESIZE, 0, nullptr, sizeof font - 1, font, 0) > 0)
        StorePageFont(font);
    return WinDefDlgProc(dlg, WM_PRESPARAMCHANGED, mp1, mp2);
}

}  // namespace

SettingsState& Notebook() {
    static SettingsState state;
    return state;
}

// The window is looked up by its slot at each call instead of being kept as a pointer, so callers
// must be ready for null.
MainWindow* NotebookMain() { return MainWindowAt(Notebook().slot); }
EditWindow* NotebookEditWindow() { return EditWindowAt(NotebookMain(), Notebook().eWnd); }

int PageIndexOf(ULONG pageDialogId) {
    for (int i = 0; i < kSettingsPages; ++i)
        if (kPages[i].id == pageDialogId) return i;
    return -1;
}

HWND SettingsWindow() { return Notebook().dialog; }

HWND SettingsPage(ULONG pageId) {
    int i = PageIndexOf(pageId);
    // An unknown page id and a closed notebook both give 0.
    return i >= 0 && Notebook().dialog ? Notebook().pages[i] : 0;
}

void StorePageFont(const char* font) {
    char* pageFont = Settings().PageFont;
    const size_t n = strnlen(font, sizeof Settings().PageFont - 1);
    // The field is cleared before the copy, which ends the name with a zero and removes the rest
    // of a longer one. `font` must therefore not point into PageFont itself.
    std::memset(pageFont, 0, sizeof Settings().PageFont);
    std::memcpy(pageFont, font, n);
}

void SetPageFont(HWND window) {
    char* pageFont = Settings().PageFont;
    // The last byte is forced to zero before strlen runs over the field below.
    pageFont[sizeof Settings().PageFont - 1] = 0;
    // An empty setting is filled from the dialog font once and kept from then on; a stored font is
    // left alone.
    if (!pageFont[0])
        if (const char* font = DialogFontName(); font && *font) StorePageFont(font);
    if (pageFont[0] && window) WinSetPresParam(window, PP_FONTNAMESIZE, ULONG(std::strlen(pageFont) + 1), pageFont);
}

HWND OpenSettings(LONG slot, LONG eWnd) {
    SettingsState& s = Notebook();
    // The target is set even when the notebook is already open, which turns it to the new edit
    // window. It must precede loading, because OnInitDlg centres the dialog over this main window.
    s.slot = slot;
    s.eWnd = eWnd;
    MainWindow* main = MainWindowAt(slot);
    if (!s.dialog) {
        std::memset(s.pages, 0, sizeof s.pages);
        std::memset(s.pageIds, 0, sizeof s.pageIds);
        s.topPage = 0;
        WinLoadDlg(HWND_DESKTOP, main ? main->hWndFrame : HWND_DESKTOP, SettingsDlgProc, Editor().hmodEditor,
                   kSettingsDialogId, nullptr);
        // WinLoadDlg sends WM_INITDLG before it returns, so the handle is already in the state and
        // its return value is not needed.
        if (!s.dialog) return 0;
    }
    if (main && main->hWndClient) {
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        // The editor gets the focus before the notebook is activated; in the reverse order the
        // notebook would lose it again.
        if (focus != main->hWndClient && !WinIsChild(focus, main->hWndClient)) WinSetFocus(HWND_DESKTOP, main->hWndClient);
    }
    WinShowWindow(s.dialog, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, s.dialog);
    if (HWND first = WinWindowFromID(s.pages[0], 3102)) WinSetFocus(HWND_DESKTOP, first);
    return s.dialog;
}

void CloseSettings() {
    SettingsState& s = Notebook();
    HWND dlg = s.dialog;
    if (!dlg) return;
    // Cleared before the window goes, so that messages sent during its destruction find no
    // notebook and a second call returns at once.
    s.dialog = 0;
    s.book = 0;
    std::memset(s.pages, 0, sizeof s.pages);
    WinShowWindow(dlg, FALSE);
    WinDestroyWindow(dlg);
    if (MainWindow* main = NotebookMain()) {
        // The focus goes to the edit window active now, which need not be the one the notebook was
        // opened for.
        EditWindow* active = EditWindowAt(main, main->EWnd);
        if (active && active->hWndClient) WinSetFocus(HWND_DESKTOP, active->hWndClient);
        else WinSetFocus(HWND_DESKTOP, main->hWndFrame);
    }
}

// TRUE means the key is used up; FALSE leaves it to the default procedure. Key releases and plain
// characters are passed over.
BOOL PageCharProc(HWND, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return FALSE;
    if (vk == VK_ENTER || vk == VK_NEWLINE) {
        // Posted, not sent: OK can destroy the windows, and the key message must be finished with
        // them first.
        if (HWND dlg = Notebook().dialog) WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return TRUE;
    }
    // A virtual key with Alt moves the focus to the notebook, yet FALSE lets the key itself go on
    // to the default procedure.
    if ((fs & KC_ALT) && Notebook().book && WinQueryFocus(HWND_DESKTOP) != Notebook().book) {
        WinSetFocus(HWND_DESKTOP, Notebook().book);
        return FALSE;
    }
    return FALSE;
}

MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return OnInitDlg(hwnd, mp1, mp2);
    case WM_PRESPARAMCHANGED: return OnPresParamChanged(hwnd, mp1, mp2);
    case WM_CONTROL: return OnControl(hwnd, mp1, mp2);
    case WM_COMMAND: return OnCommand(hwnd, mp1, mp2);
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_CLOSE) { CloseSettings(); return 0; }
        // Other system commands keep their own message here; OnCommand would pass them on as
        // WM_COMMAND.
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    // Closing goes through CloseSettings so that the shared handles are cleared along with the
    // window.
    case WM_CLOSE: CloseSettings(); return 0;
    case WM_HELP: return AskControlHelp(hwnd, msg, mp1, mp2);
    case WM_CHAR:
        if (PageCharProc(hwnd, mp1, mp2)) return MRFROMLONG(TRUE);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
