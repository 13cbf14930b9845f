// InitHelp, ShowHelpPanel, DestroyHelp, the help message handler, the
// subclass table of the main clients and ShowControlHelp.
#include "editor/dialogs/EditorHelp.h"
#include <cctype>
#include <cstring>
#include "editor/dialogs/DialogHelp.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/KeyBindings.h"
#include "editor/startup/QuillpadLogs.h"
#include "os2/doscalls.h"
#include "os2/internal/DriveTable.h"
#include "os2/pmdlg.h"
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"

namespace {

// Keeps one help manager instance and a fixed table of subclassed windows in a single
// function-local state object. InitHelp creates the instance, associates it with the active main
// window's frame and subclasses that window's client. From then on HelpSubclassProc sees the
// client's messages, shares activation, menu, command and help error messages with
// HelpMessageHandler, and passes them to the window procedure the table remembers.
// HelpMessageHandler calls InitHelp while help is not ready, so a failed start is tried again by a
// later message. Destroying the last window in the table also ends the instance.
struct SubclassEntry {
    HWND window = 0;
    PFNWP own = nullptr;
    bool topLevel = false;
};

// The count is the number of entries whose window is nonzero, and instance counts only while ready
// is set. The two strings hold the names last tried: the error boxes show them, and the pointer
// put into HELPINIT stays valid after InitHelp returns.
struct HelpState {
    HWND instance = 0;
    bool ready = false;
    std::string library, searched;
    SubclassEntry entries[kHelpSubclassEntries];
    LONG count = 0;
};

HelpState& State() {
    static HelpState state;
    return state;
}

MainWindow* ActiveMain() {
    Main* m = MainObject();
    return m ? MainWindowAt(m->AMwnd) : nullptr;
}

void HelpBox(const std::string& text, const char* caption = "Error") {
    ErrorBox(HWND_DESKTOP, caption, text);
}

// A free slot has window 0, so the extra test on e.window keeps a search for handle 0 from
// matching a free slot.
SubclassEntry* EntryOf(HWND window) {
    for (SubclassEntry& e : State().entries)
        if (e.window && e.window == window) return &e;
    return nullptr;
}

// "#2" is the text form of the system class WC_COMBOBOX. A null window or a failed class query
// answers false.
bool IsComboBox(HWND window) {
    char cls[16] = {};
    return window && WinQueryClassName(window, sizeof cls, cls) > 0 && std::strcmp(cls, "#2") == 0;
}

// Both conditions are needed: a dialog border, and the desktop as parent. DefaultProcessing uses
// the answer to choose between the dialog and the plain window default procedure.
bool IsDialogFrame(HWND window) {
    return (WinQueryWindowULong(window, QWL_STYLE) & FS_DLGBORDER) != 0 && WinQueryWindow(window, QW_PARENT) == HWND_DESKTOP;
}

MRESULT DefaultProcessing(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return IsDialogFrame(window) ? WinDefDlgProc(window, msg, mp1, mp2) : WinDefWindowProc(window, msg, mp1, mp2);
}

HWND CreateInstance(HAB hab, HELPINIT* init, const std::string& library) {
    init->pszHelpLibraryName = const_cast<PSZ>(library.c_str());
    // Cleared before each attempt, since InitHelp reuses the same HELPINIT: the "cannot open
    // library" code of the first try would otherwise make a successful second try look failed.
    init->ulReturnCode = 0;
    return WinCreateHelpInstance(hab, init);
}

// The result of the search along HELP in drive form: the platform gives
// a Linux folder of the list as it stands.
std::string SearchHelpPath() {
    char found[260] = {};
    // When nothing is found the result is empty, which fails InitHelp's test for a drive letter,
    // so no second attempt is made.
    if (DosSearchPath(SEARCH_IGNORENETERRS | SEARCH_ENVIRONMENT, "HELP", kHelpLibraryName,
                      reinterpret_cast<PBYTE>(found), sizeof found) != NO_ERROR)
        return {};
    std::string result = found;
    if (!result.empty() && result[0] == '/') result = os2::DrivePathOf(result);
    return result;
}

}  // namespace

// RECTL's order is left, bottom, right, top. A 1024 x 768 screen gives right 682 and top 460; at
// 640 x 480 three fifths would be 288, so top becomes 320.
RECTL HelpCoverPage(LONG cxScreen, LONG cyScreen) {
    LONG top = cyScreen * 3 / 5;
    return RECTL{0, 40, cxScreen * 2 / 3, top <= 320 ? 320 : top};
}

std::string HelpLibraryPath(const std::string& startDir) {
    // A start folder in Linux form (the file manager stand-in's) keeps its
    // own separator.
    const char separator = !startDir.empty() && startDir.front() == '/' ? '/' : '\\';
    std::string name = startDir;
    // "C:\QP" gains a separator and becomes "C:\QP\QUILLPAD.HLP", while "C:\" ends in one already
    // and gets no second. The quoting comes last so that it covers the whole name.
    if (name.empty() || name.back() != separator) name += separator;
    name += kHelpLibraryName;
    quillpad::QuotePath(name);
    return name;
}

// Help is marked not ready first and ready only after creation, association and subclassing have
// all succeeded. Each failure after creation destroys the new instance before returning, so
// st.instance never receives a handle from a failed start.
BOOL InitHelp(HWND window) {
    HelpState& st = State();
    MainWindow* main = ActiveMain();
    st.ready = false;
    if (main) main->HelpInit = 0;
    st.library = HelpLibraryPath(quillpad::Editor().StartDir);
    st.searched.clear();
    HAB hab = WinQueryAnchorBlock(window);
    HMODULE module = quillpad::Editor().hmodEditor;
    HELPINIT init{};
    init.cb = 44;
    init.phtHelpTable = HELPTABLE_FROM_RESOURCE(kHelpTableId);
    init.hmodHelpTableModule = module;
    init.hmodAccelActionBarModule = module;
    init.pszHelpWindowTitle = const_cast<PSZ>(kHelpWindowTitle);
    init.fShowPanelId = CMIC_SHOW_PANEL_ID;
    HWND instance = CreateInstance(hab, &init, st.library);
    // Only a library that could not be opened leads to the second attempt, with the name found
    // along HELP. Other errors keep their code and go straight to the error box.
    if (init.ulReturnCode == HMERR_OPEN_LIB_FILE) {
        st.searched = SearchHelpPath();
        if (st.searched.size() >= 2 && std::isalpha(static_cast<unsigned char>(st.searched[0])) && st.searched[1] == ':')
            instance = CreateInstance(hab, &init, st.searched);
    }
    // A handle can come back together with an error code. That counts as failure too, and the
    // handle must be released here because nothing has stored it yet.
    if (!instance || init.ulReturnCode) {
        if (instance) WinDestroyHelpInstance(instance);
        Main* m = MainObject();
        HelpBox(quillpad::Format("Error %d loading Quillpad help.\n\nFile name: [%s]\nHelp path: [%s]\nDLL Resource handle: "
                       "[%X]\nAnchor-block handle: [%X]",
                       int(init.ulReturnCode), st.library.c_str(), st.searched.c_str(), unsigned(module),
                       unsigned(m ? m->hab : 0)));
        return FALSE;
    }
    // Without an active main window there is no frame to associate with, so the test on main comes
    // first and the error box prints 0 for the missing frame.
    if (!main || !WinAssociateHelpInstance(instance, main->hWndFrame)) {
        Main* m = MainObject();
        HelpBox(quillpad::Format("Error loading help instance\n\n([%X]  [%X]  [%d]  [%s])", unsigned(instance),
                       unsigned(main ? main->hWndFrame : 0), int(m ? m->AMwnd : -1), st.library.c_str()));
        WinDestroyHelpInstance(instance);
        return FALSE;
    }
    // This succeeds at once for a client that is already in the table, so a retry after an earlier
    // failure does not subclass it twice. It fails when all 32 slots are taken or the system
    // refuses the subclassing.
    if (!SubclassForHelp(main->hWndClient)) {
        HelpBox(quillpad::Format("Error loading message handler: QP window[%d]", int(main->MainWnd + 1)));
        WinDestroyHelpInstance(instance);
        return FALSE;
    }
    // From here HelpActive hands out the instance. The main window gets its own copy of the
    // handle, which DestroyHelp clears again.
    st.instance = instance;
    main->hHelp = instance;
    main->HelpInit = 1;
    st.ready = true;
    RECTL cover = HelpCoverPage(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    WinSendMsg(instance, HM_SET_COVERPAGE_SIZE, MPFROMP(&cover), MPVOID);
    return TRUE;
}

HWND HelpActive() { return State().ready ? State().instance : 0; }

void ShowHelpPanel(USHORT panel) {
    HWND instance = HelpActive();
    if (!instance) return;
    // HM_DISPLAY_HELP answers 0 on success, so a nonzero result is shown as the error code.
    ULONG rc = LONGFROMMR(WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(panel), MPFROMSHORT(HM_RESOURCEID)));
    if (rc)
        HelpBox(quillpad::Format("Help display error:\n\n  hWnd[%X]  Error[%X]  Panel[%d]", unsigned(instance), unsigned(rc),
                       int(SHORT(panel))));
}

void DestroyHelp() {
    HelpState& st = State();
    HWND instance = HelpActive();
    // If the system refuses to destroy the instance, the state stays as it is and help remains
    // ready with the same handle.
    if (!instance || !WinDestroyHelpInstance(instance)) return;
    st.instance = 0;
    // Not ready afterwards: the next F1 makes a new instance.
    st.ready = false;
    if (MainWindow* main = ActiveMain()) {
        main->hHelp = 0;
        main->HelpInit = 0;
    }
}

BOOL SubclassForHelp(HWND window) {
    HelpState& st = State();
    if (!window) return FALSE;
    // Entered once: a second entry would outlive the window's destruction.
    if (EntryOf(window)) return TRUE;
    for (SubclassEntry& e : st.entries) {
        if (e.window) continue;
        PFNWP own = WinSubclassWindow(window, HelpSubclassProc);
        if (!own) return FALSE;
        // The entry is filled only after the subclassing succeeded, so a failure leaves the slot
        // free. Whether the window is a child of the desktop is decided once here and later
        // selects how HelpSubclassProc treats F1.
        e = {window, own, WinQueryWindow(window, QW_PARENT) == HWND_DESKTOP};
        ++st.count;
        return TRUE;
    }
    return FALSE;
}

void UnsubclassForHelp(HWND window) {
    SubclassEntry* e = EntryOf(window);
    if (!e) return;
    // The original procedure has to be put back before the entry is cleared, because the entry
    // holds the only copy of it.
    WinSubclassWindow(window, e->own);
    *e = {};
    --State().count;
}

LONG HelpSubclassCount() { return State().count; }

MRESULT HelpMessageHandler(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (!State().ready) InitHelp(window);
    // Taken from the window's association and not from State(), so a window that is not linked to
    // a help instance gets 0 and no help action.
    HWND instance = WinQueryHelpInstance(window);
    if (!instance) return 0;
    switch (msg) {
    case WM_ACTIVATE: {
        HWND parent = WinQueryWindow(window, QW_PARENT);
        // The low word of mp1 is nonzero on activation. The help manager is given the parent,
        // because the instance is associated with the frame and not with the client; deactivation
        // sends nulls to clear the active window.
        if (SHORT1FROMMP(mp1)) WinSendMsg(instance, HM_SET_ACTIVE_WINDOW, MPFROMHWND(parent), MPFROMHWND(parent));
        else WinSendMsg(instance, HM_SET_ACTIVE_WINDOW, MPVOID, MPVOID);
        return 0;
    }
    case WM_INITMENU: {
        HWND parent = WinQueryWindow(window, QW_PARENT);
        WinSendMsg(instance, HM_SET_ACTIVE_WINDOW, MPFROMHWND(parent), MPFROMHWND(parent));
        return 0;
    }
    case WM_COMMAND:
        // Two of the commands open the index and the contents, the others a fixed panel. Any other
        // command id does nothing here, and HelpSubclassProc still passes it to the window's own
        // procedure.
        switch (SHORT1FROMMP(mp1)) {
        case 2410: return WinSendMsg(instance, HM_HELP_INDEX, MPVOID, MPVOID);
        case 2412: return WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(13802), MPFROMSHORT(HM_RESOURCEID));
        case 2414: return WinSendMsg(instance, HM_HELP_CONTENTS, MPVOID, MPVOID);
        case 2416: return WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(3808), MPFROMSHORT(HM_RESOURCEID));
        case 2420: return WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(3816), MPFROMSHORT(HM_RESOURCEID));
        default: return 0;
        }
    case WM_HELP:
        if (!State().ready && !InitHelp(window)) ErrorBox(HWND_DESKTOP, "Error", "Error initializing help");
        return DefaultProcessing(window, msg, mp1, mp2);
    case HM_ERROR: {
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        if (LONGFROMMP(mp1) == HMERR_PANEL_NOT_FOUND && focus) {
            HWND parent = WinQueryWindow(focus, QW_PARENT);
            // The focus lies on the entry field inside the combo box, while the panel is filed
            // under the combo box's id. The request is therefore repeated with the parent's id
            // before "not defined" is reported.
            if (IsComboBox(parent)) {
                WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(WinQueryWindowUShort(parent, QWS_ID)),
                           MPFROMSHORT(HM_RESOURCEID));
                return 0;
            }
            HelpBox(quillpad::Format("Help not defined:\n\nItem ID: %d\n\n", int(SHORT(WinQueryWindowUShort(focus, QWS_ID)))),
                    "Help not defined");
            return 0;
        }
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        EditorMessageBox(HWND_DESKTOP, "", quillpad::Format("Help Manager error (HM_ERROR: %lx)", (unsigned long)LONGFROMMP(mp1)),
                         MB_CANCEL | MB_ICONHAND | MB_MOVEABLE);
        return 0;
    }
    case HM_EXT_HELP_UNDEFINED:
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        EditorMessageBox(HWND_DESKTOP, "", "Help requested not defined.", MB_CANCEL | MB_ICONHAND | MB_MOVEABLE);
        return 0;
    default: return 0;
    }
}

MRESULT EXPENTRY HelpSubclassProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SubclassEntry* e = EntryOf(window);
    // Copied out before the switch, because UnsubclassForHelp clears the entry during WM_DESTROY
    // and the message must still reach the original procedure afterwards.
    PFNWP own = e ? e->own : WinDefWindowProc;
    const bool topLevel = e && e->topLevel;
    switch (msg) {
    case WM_DESTROY:
        UnsubclassForHelp(window);
        // The count was lowered one line above, so 0 means this was the last subclassed window.
        if (State().count == 0) DestroyHelp();
        return own(window, msg, mp1, mp2);
    case WM_ACTIVATE:
    case WM_INITMENU:
    case HM_ERROR:
    case HM_HELPSUBITEM_NOT_FOUND:
    case HM_EXT_HELP_UNDEFINED:
        // Here the original procedure runs first and its result is dropped in favour of the help
        // handler's. WM_COMMAND goes the other way round: help first, and the original procedure's
        // answer is returned.
        own(window, msg, mp1, mp2);
        return HelpMessageHandler(window, msg, mp1, mp2);
    case WM_COMMAND:
        HelpMessageHandler(window, msg, mp1, mp2);
        return own(window, msg, mp1, mp2);
    case WM_HELP:
        if (topLevel) return ShowControlHelp(window, msg, mp1, mp2);
        own(window, msg, mp1, mp2);
        return DefaultProcessing(window, msg, mp1, mp2);
    default: return own(window, msg, mp1, mp2);
    }
}

MRESULT ShowControlHelp(HWND window, ULONG, MPARAM, MPARAM) {
    HWND instance = WinQueryHelpInstance(window);
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (!instance) return 0;
    if (focus && IsComboBox(WinQueryWindow(focus, QW_PARENT))) {
        WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(WinQueryWindowUShort(WinQueryWindow(focus, QW_PARENT), QWS_ID)),
                   MPFROMSHORT(HM_RESOURCEID));
        return 0;
    }
    // Posted, so F1 returns without waiting for the panel to open, while the combo box case above
    // sends and waits. With no focus window nothing is shown.
    if (focus) WinPostMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(WinQueryWindowUShort(focus, QWS_ID)), MPFROMSHORT(HM_RESOURCEID));
    return 0;
}

namespace {
// The dialogs ask for help through these from now on.
const bool kInstalled = [] {
    // Runs during static initialisation, before main. The panel number is narrowed to the 16 bits
    // that ShowHelpPanel takes.
    DialogHelp().showPanel = [](ULONG panel) { ShowHelpPanel(USHORT(panel)); };
    DialogHelp().showControlHelp = ShowControlHelp;
    return true;
}();
}  // namespace
