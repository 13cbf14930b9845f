// The small services of a main window: its title (also the file manager's
// title table and the task list), shortened paths, the tool and status
// objects, the error box, the status line's height, open menus, the
// context menu and the text of an empty main window.
#include <cstdio>
#include <cstring>
#include "editor/windows/ClipboardView.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EditorFonts.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"

using quillpad::Editor;
using quillpad::Format;
using quillpad::Ini;
using quillpad::Settings;

// The result lies in one static buffer that the next call overwrites, so callers must copy it
// before calling again.
const char* ShortenPath(const char* path, size_t max) {
    static char shortened[261];
    const size_t n = std::strlen(path);
    // A limit below 7 leaves no room for a tail after the six characters of the "c:\..." prefix,
    // so the path is then returned unshortened.
    if (n <= max || max < 7) {
        std::snprintf(shortened, sizeof shortened, "%s", path);
        return shortened;
    }
    // The prefix takes 6 characters and the tail the rest. For a limit of 48 and a path of 60, the
    // last 42 characters are kept, which makes 48 in all.
    std::snprintf(shortened, sizeof shortened, "%c:\\...%s", path[0], path + n - (max - 6));
    return shortened;
}

namespace {

// The window number in titles: the slot + 1, with "P" when persistent.
std::string WindowNumber(const MainWindow* m) {
    return Format(m->PersistentMWnd ? "%ldP" : "%ld", (long)m->MainWnd + 1);
}

// The order of the tests decides the form. For a lone window, 2 edit windows and 3 buffers give
// "[2:3]", 2 and 0 give "[2]", 1 and 1 give no numbers, and 1 and 3 give "[1:3]". Without an edit
// window even the name is left out.
std::string MultiTitle(const MainWindow* m, const std::string& name) {
    const Main* main = MainObject();
    const LONG e = m->EWndCount, b = m->BufCount;
    // The window number is dropped only when there is nothing to tell apart: a single main window,
    // not persistent, and no persistent one marked as new.
    const bool alone = main && main->MWndCount == 1 && !m->PersistentMWnd && !main->NewPersistent;
    const char* n = name.c_str();
    if (alone) {
        if (e >= 2 && b > 0) return Format("Quillpad [%ld:%ld] - %s", (long)e, (long)b, n);
        if (e >= 2) return Format("Quillpad [%ld] - %s", (long)e, n);
        if (e == 1 && b == 1) return Format("Quillpad - %s", n);
        if (e > 0 && b >= e) return Format("Quillpad [%ld:%ld] - %s", (long)e, (long)b, n);
        return "Quillpad";
    }
    const std::string w = WindowNumber(m);
    if (e >= 2 && b > 0) return Format("Quillpad [%s] [%ld:%ld] - %s", w.c_str(), (long)e, (long)b, n);
    if (e >= 2) return Format("Quillpad [%s] [%ld] - %s", w.c_str(), (long)e, n);
    if (e == 1 && b == 1) return Format("Quillpad [%s] - %s", w.c_str(), n);
    if (e > 0 && b >= e) return Format("Quillpad [%s] [%ld:%ld] - %s", w.c_str(), (long)e, (long)b, n);
    return Format("Quillpad [%s]", w.c_str());
}

}  // namespace

std::string MainWindowTitle(const MainWindow* m, const char* text, std::string* shortName) {
    EditBuffer* buf = BufferAt(m, m->EBuf);
    std::string name;
    // The given text counts only while no buffer is current; otherwise the buffer's file name
    // wins, or "Untitled" when it has none.
    if (text && !buf) name = text;
    else if (buf && buf->FileName[0]) name = buf->FileName;
    else name = "Untitled";
    if (!name.empty()) name = ShortenPath(name.c_str(), 48);
    if (shortName) *shortName = name;
    const LONG slot = m->MainWnd;
    // The two special slots are decided before Closing is looked at, so their titles stay the same
    // while they close.
    if (slot == kCollectorSlot) {
        const Main* main = MainObject();
        // AMwnd is set only for editor slots when a window is created, so the number shown here is
        // that of an editor window and not the Collector's own.
        return main && main->MWndCount >= 2 ? Format("Collector - Quillpad [%ld]", (long)main->AMwnd + 1) : "Collector";
    }
    if (slot == kClipboardSlot)
        return ClipboardViewNote().empty() ? std::string("Clipboard Text") : "Clipboard Text - " + ClipboardViewNote();
    if (m->Closing) return Format("Closing Quillpad [%ld] ...", (long)m->ClosingEWnd + 1);
    // Outside multi mode the title shows one file, with the read-only state in the program name.
    // The dashes stand in for the numbers when no buffer is current.
    if (!m->MultiMode) {
        if (buf)
            return Format("%s [%s] - %s", buf->ReadOnly ? "Quillread" : "Quillpad", WindowNumber(m).c_str(),
                          name.c_str());
        return Format("Quillpad [-] [-] - %s", name.c_str());
    }
    return MultiTitle(m, name);
}

void SetMainTitle(MainWindow* m, const char* text) {
    if (!m || !MainWindowAt(m->MainWnd)) return;
    std::string name;
    const std::string title = MainWindowTitle(m, text, &name);
    if (m->hWndFrame && !title.empty()) {
        // The old text is read before it is replaced, so that the task list entry is rebuilt only
        // on a real change. A new frame starts with an empty title, so its first title adds no
        // entry here.
        char before[261] = {};
        WinQueryWindowText(m->hWndFrame, sizeof before - 1, before);
        WinSetWindowText(m->hWndFrame, title.c_str());
        if (!m->Closing && before[0] && title != before) AddMainSwitchEntry(m);
    }
    if (m->MainWnd < kEditorSlots) {
        char* entry = Editor().WndTitles[m->MainWnd];
        // In multi mode the table keeps the whole title, otherwise just the shortened file name.
        const std::string& kept = m->MultiMode ? title : name;
        if (!kept.empty()) std::snprintf(entry, quillpad::kTitleSize, "%s", kept.c_str());
    }
}

BOOL CreateToolWindow(MainWindow* m, LONG slot, LONG eWnd) {
    auto* tool = new (std::nothrow) ToolWindowObject;
    if (!tool) {
        MainErrorBox(m, "Error: Failed to open toolbar window.");
        return FALSE;
    }
    tool->MainWnd = slot;
    tool->EWnd = eWnd;
    // The object is attached to the main window before its frame is created and stays attached if
    // that fails, so the return value tells whether the toolbar's frame can be used.
    m->ToolWnd = tool;
    return CreateToolFrame(tool, m->hWndFrame);
}

// Works like CreateToolWindow, but also allows painting before the frame exists and shows the
// frame once it has been made.
BOOL CreateStatusWindow(MainWindow* m, LONG slot, LONG eWnd, LONG eBuf) {
    auto* status = new (std::nothrow) StatusWindowObject;
    if (!status) {
        MainErrorBox(m, "Error: Failed to open status window.");
        return FALSE;
    }
    status->MainWnd = slot;
    status->EWnd = eWnd;
    status->EBuf = eBuf;
    status->PaintAllowed = 1;
    m->StatusWnd = status;
    if (!CreateStatusFrame(status, m->hWndFrame)) return FALSE;
    WinShowWindow(status->hWndFrame, TRUE);
    return TRUE;
}

void RefreshStatus(MainWindow* m, BOOL fill) {
    if (!m->StatusWnd) return;
    // Without a current edit window the status line is painted at once. With one, painting waits
    // until the main window is ready and stops when it closes.
    if (!EditWindowAt(m, m->EWnd) || (m->Ready && !m->Closing)) PaintStatusWindow(m->StatusWnd, fill);
}

// The text is logged before the box appears, so it is recorded even if the box is never answered.
// A null window makes the desktop the parent.
void MainErrorBox(MainWindow* m, const std::string& text) {
    quillpad::WriteDebugLog(text);
    ErrorBox(m ? m->hWndFrame : HWND_DESKTOP, "Quillpad Error", text);
}

// Only the number in StatusHeight changes here; the bar takes the new height at the next frame
// formatting. A missing status window gives 0, so the layout reserves no room.
void StatusLineHeight(MainWindow* m) {
    StatusWindow* status = m->StatusWnd;
    if (!status || !status->hWndClient) {
        m->StatusHeight = 0;
        return;
    }
    HPS hps = WinGetPS(status->hWndClient);
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(hps, 1, "0", TXTBOX_COUNT, box);
    WinReleasePS(hps);
    const LONG height = box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y;
    // The digit's height in the current font gets 14 pixels of margin: a height of 16 gives 30.
    // When the measuring yields nothing, 14 stands in and the result is 28.
    m->StatusHeight = (height > 0 ? height : 14) + 14;
}

void DismissMenus(MainWindow* m) {
    for (HWND* menu : {&m->hMenuOpen, &m->hPopupOpen}) {
        // The message is sent, not posted, so the menu has left its mode before the handle is
        // cleared.
        if (*menu) WinSendMsg(*menu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID);
        *menu = 0;
    }
}

void EscapeToEditWindow(MainWindow* m) {
    DismissMenus(m);
    EditWindow* current = EditWindowAt(m, m->EWnd);
    // The message appears only when the focus really moves, so Esc inside the edit window leaves
    // the status line alone.
    if (current && current->hWndClient && WinQueryFocus(HWND_DESKTOP) != current->hWndClient) {
        WinSetFocus(HWND_DESKTOP, current->hWndClient);
        StatusMessage(m, "Focus set to edit window.", 0, 1, 1, 0);
    }
}

void ShowMainContextMenu(MainWindow* m, HWND parent, LONG x, LONG y) {
    if (!m->hPopupMain) return;
    // Menu commands go to the owner, so the owner is set again before each use to bring them to
    // this window's client.
    WinSetOwner(m->hPopupMain, m->hWndClient);
    ULONG flags = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_KEYBOARD | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3;
    ULONG item = 0;
    if (Settings().AutoExtendMenus) {
        // The item number has an effect only with this flag, which opens the menu with item 6002
        // under the pointer.
        flags |= PU_POSITIONONITEM;
        item = 6002;
    }
    // Stored before the menu opens, so that DismissMenus can end it while it is up.
    m->hPopupOpen = m->hPopupMain;
    WinPopupMenu(parent, m->hWndClient, m->hPopupMain, x, y, item, flags);
}

// Must return exactly four lines, because PaintEmptyMainText indexes four. The second reads "There
// are no open edit buffers." for 0, "There is 1 open edit buffer." for 1 and "There are 3 open
// edit buffers." for 3.
std::vector<std::string> EmptyMainLines(LONG buffers) {
    std::string count = buffers == 0 ? "are no" : buffers == 1 ? "is 1" : Format("are %ld", (long)buffers);
    return {"Context menu is available.", Format("There %s open edit buffer%s.", count.c_str(), buffers == 1 ? "" : "s"),
            "To continue, open a new window or open", "another file using the toolbar or menu."};
}

void PaintEmptyMainText(MainWindow* m) {
    if (m->MainWnd >= kEditorSlots || m->Closing || !m->hWndClient) return;
    HPS hps = WinGetPS(m->hWndClient);
    if (!hps) return;
    // From here on colors are plain RGB values, the form in which the two stored ones below are
    // used.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    LONG fore = 0, back = 0;
    // The colors lie in a byte array that need not be aligned for a LONG, so they are copied out.
    // A background of zero or less becomes light gray, and such a foreground becomes black.
    std::memcpy(&fore, Ini().presParams + 232, sizeof fore);
    std::memcpy(&back, Ini().presParams + 236, sizeof back);
    if (back <= 0) back = 0xCCCCCC;
    GpiSetColor(hps, fore > 0 ? fore : 0);
    GpiSetBackColor(hps, back);
    if (CreateNamedFont(hps, 1, "System VIO", 11, 0, 0) == 2) GpiSetCharSet(hps, 1);
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(hps, 1, "0", TXTBOX_COUNT, box);
    const LONG w = std::max<LONG>(1, box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x);
    const LONG h = std::max<LONG>(1, box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y);
    // ClientRect holds x, y, width and height, while a RECTL wants two corners.
    RECTL clip{m->ClientRect[0], m->ClientRect[1], m->ClientRect[0] + m->ClientRect[2],
               m->ClientRect[1] + m->ClientRect[3]};
    GpiIntersectClipRectangle(hps, &clip);
    // The baselines lie 2, 0, -2 and -3 text heights from the middle. With a client height of 400
    // and a text height of 16, y0 is 248 and the lines stand at 232, 200, 168 and 152.
    const LONG y0 = m->ClientRect[3] / 2 + 3 * h;
    const LONG ys[4] = {y0 - h, y0 - 3 * h, y0 - 5 * h, y0 - 6 * h};
    const auto lines = EmptyMainLines(m->BufCount);
    for (int i = 0; i < 4; ++i) {
        const std::string& line = lines[size_t(i)];
        // Centers the line by half its length times the width of "0", which fits a fixed-pitch
        // font. A line of 26 characters at width 8 starts 104 left of the middle.
        POINTL at{m->ClientRect[0] + m->ClientRect[2] / 2 - LONG(line.size() / 2) * w, ys[i]};
        GpiSetBackMix(hps, i == 0 ? BM_OVERPAINT : BM_LEAVEALONE);
        GpiCharStringAt(hps, &at, LONG(line.size()), line.c_str());
    }
    // The color table is reset before the presentation space goes back, so the RGB mode does not
    // leak into its next use.
    GpiCreateLogColorTable(hps, LCOL_RESET, 0, 0, 0, nullptr);
    WinReleasePS(hps);
}
