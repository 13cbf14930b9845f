// The four list submenus, rebuilt each time a menu that holds them is
// prepared: the history (1331-1350), the buffers (2231-2250), the edit
// windows (2261-2280) and the editor's main windows (2201-2210).
#include <cstdio>
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MenuStates.h"
#include "editor/records/Main.h"
#include "editor/records/StatusWindow.h"
#include "tarncore/tarncore.h"

using quillpad::Editor;
using quillpad::Settings;

namespace {

// TRUE makes the menu search its submenus too, so the item may lie at any depth. Gives 0 when it
// is not found.
HWND SubmenuOf(HWND menu, USHORT item) {
    MENUITEM mi{};
    if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(item, TRUE), MPFROMP(&mi))) return 0;
    return mi.hwndSubMenu;
}

// The menu answers MIT_NONE (-1) for an unknown id; the signed cast keeps that negative, which the
// callers test for.
SHORT PositionOf(HWND menu, USHORT id) { return SHORT(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMPOSITIONFROMID, MPFROMSHORT(id), MPVOID))); }

void RemoveEntries(HWND menu, USHORT first, USHORT last) {
    for (USHORT id = first; id <= last; ++id)
        if (PositionOf(menu, id) >= 0) WinSendMsg(menu, MM_REMOVEITEM, MPFROM2SHORT(id, FALSE), MPVOID);
}

void Insert(HWND menu, SHORT position, USHORT id, const std::string& text) {
    MENUITEM mi{};
    mi.iPosition = position;
    mi.afStyle = MIS_TEXT;
    mi.id = id;
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text.c_str()));
}

// Looks at all buffers of the window, named or not.
bool AnyModified(const MainWindow* m) {
    for (LONG b = 0; b < kBuffersPerMain; ++b)
        if (EditBuffer* buf = BufferAt(m, b); buf && buf->Modified) return true;
    return false;
}

}  // namespace

// The tilde marks the mnemonic, so entries 1 to 9 answer to their digit and the tenth, "1~0", to
// 0. The leading blanks are needed too: the Fill functions write their marks over columns 0 and 1
// of the finished text. Index 2 of the buffers gives "    ~3: NAME".
std::string ListEntryText(ListKind kind, LONG index, const std::string& name) {
    char number[32];
    const LONG n = index + 1;
    switch (kind) {
    case ListKind::History:
        if (index < 9) std::snprintf(number, sizeof number, "  ~%ld", (long)n);
        else if (index == 9) std::snprintf(number, sizeof number, "1~0");
        else std::snprintf(number, sizeof number, "%ld", (long)n);
        break;
    case ListKind::Buffers:
    case ListKind::EditWindows:
        if (index < 9) std::snprintf(number, sizeof number, "    ~%ld", (long)n);
        else if (index == 9) std::snprintf(number, sizeof number, "   1~0");
        else std::snprintf(number, sizeof number, "   %ld", (long)n);
        break;
    case ListKind::MainWindows:
        if (index < 9) std::snprintf(number, sizeof number, "   ~%ld", (long)n);
        else std::snprintf(number, sizeof number, " 1~0");
        break;
    }
    std::string text = number;
    text += ": ";
    // A long path keeps its end, where the file name is: of 50 characters the last 36 remain
    // behind "...". The longest number (6), ": " (2) and such a name (39) come to exactly the 47
    // allowed below.
    text += name.size() <= 36 ? name : "..." + name.substr(name.size() - 36);
    if (text.size() > 47) text.resize(47);
    return text;
}

void FillHistoryMenu(MainWindow* m, HWND menu) {
    HWND sub = SubmenuOf(menu, 6002);
    if (!sub) return;
    // The old first entry marks where the list starts, so its position must be read before the
    // entries are removed.
    SHORT at = PositionOf(sub, 1331);
    if (at < 0) return;
    RemoveEntries(sub, 1331, 1350);
    for (LONG i = 0; i < kHistoryEntries; ++i) {
        const char* entry = m->History.entries[i];
        if (!ListNameCounts(entry)) continue;
        // Empty entries are passed over but the ids are not closed up: id 1331 + i always stands
        // for history entry i, while `at` counts just the lines inserted.
        Insert(sub, at++, USHORT(1331 + i), ListEntryText(ListKind::History, i, entry));
    }
}

void FillBufferMenu(MainWindow* m, HWND menu) {
    HWND list = SubmenuOf(menu, 6006);
    // The status line's popup can hold the buffer entries itself instead of in a submenu.
    if (StatusWindow* s = m->StatusWnd; s && menu == s->hPopup && EditWindowAt(m, m->EWnd)) list = menu;
    SHORT at = -1;
    if (list)
        for (USHORT id = 2231; id <= 2250 && at < 0; ++id) at = PositionOf(list, id);
    if (list && at < 0) at = MIT_END;
    // Tells whether the list filled last had a modified buffer. FillEditWindowMenu sets it as
    // well, and FillMainWindowMenu reads it.
    m->ListMenuState = 0;
    if (list) RemoveEntries(list, 2231, 2250);
    if (m->BufCount == 0) {
        if (list) Insert(list, at, 2231, "No edit buffers");
        WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(2160), MPFROMP("Buffered - 0 bytes"));
        return;
    }
    ULONG total = 0;
    for (LONG b = 0; b < kBuffersPerMain; ++b) {
        EditBuffer* buf = BufferAt(m, b);
        // A buffer without a countable name is neither listed nor added to the byte total.
        if (!buf || !ListNameCounts(buf->FileName)) continue;
        std::string text = ListEntryText(ListKind::Buffers, b, buf->FileName);
        if (buf->Modified) {
            m->ListMenuState = 1;
            text[1] = '*';
        }
        total += ULONG(buf->TextLen);
        if (list) {
            Insert(list, at, USHORT(2231 + b), text);
            // MIT_END is a marker for "append", not a position; counting it up would move the next
            // entry elsewhere.
            if (at != MIT_END) ++at;
        }
    }
    char number[64] = {};
    CommaFormat(total, number, TRUE, 0);
    const std::string buffered = "Buffered - " + std::string(number) + " bytes";
    WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(2160), MPFROMP(buffered.c_str()));
}

void FillEditWindowMenu(MainWindow* m, HWND menu) {
    HWND sub = SubmenuOf(menu, 2100);
    if (!sub) return;
    const bool statusPopup = m->StatusWnd && menu == m->StatusWnd->hPopup;
    // In the status popup the entries start behind the first two items, elsewhere at the top.
    SHORT at = statusPopup ? 2 : 0;
    m->ListMenuState = 0;
    RemoveEntries(sub, 2261, 2280);
    if (m->EWndCount == 0) {
        Insert(sub, at, 2261, "No edit windows");
        return;
    }
    for (LONG e = 0; e < kEditWindowsPerMain; ++e) {
        EditWindow* w = EditWindowAt(m, e);
        if (!w) continue;
        EditBuffer* buf = BufferAt(m, w->EBuf);
        std::string text;
        if (buf && ListNameCounts(buf->FileName)) {
            text = ListEntryText(ListKind::EditWindows, e, buf->FileName);
            if (buf->Modified) {
                text[1] = '*';
                m->ListMenuState = 1;
            }
        } else {
            text = ListEntryText(ListKind::EditWindows, e, "No buffer");
        }
        // The P goes into column 0 and the star into column 1, so a persistent window with a
        // modified buffer shows both: "P*  ~1: NAME".
        if (w->Persistent) text[0] = 'P';
        Insert(sub, at++, USHORT(2261 + e), text);
    }
}

void FillMainWindowMenu(MainWindow* m, HWND menu) {
    (void)m;
    HWND sub = SubmenuOf(menu, 6004);
    if (!sub) return;
    SHORT at = PositionOf(sub, 2201);
    if (at < 0) return;
    Main* main = MainObject();
    if (main) main->MainListModified = 0;
    for (LONG s = 0; s < kEditorSlots; ++s) {
        // The old entry of slot s is removed right before its new one is made, so an id is not in
        // the menu twice. A slot that is now empty simply loses its entry.
        WinSendMsg(sub, MM_REMOVEITEM, MPFROM2SHORT(USHORT(2201 + s), FALSE), MPVOID);
        MainWindow* w = MainWindowAt(s);
        const char* title = Editor().WndTitles[s];
        if (!w || !ListNameCounts(title)) continue;
        std::string text = ListEntryText(ListKind::MainWindows, s, title);
        if (AnyModified(w)) {
            text[0] = '*';
            // The star needs a modified buffer; this flag also needs the window's own
            // ListMenuState, left by its last list fill.
            if (main && w->ListMenuState) main->MainListModified = 1;
        }
        Insert(sub, at++, USHORT(2201 + s), text);
    }
}

// Opens the list under the selected item and puts the selection on the current entry, if
// AutoExtendMenus is on.
void SelectListEntry(MainWindow* m, HWND menu) {
    if (!Settings().AutoExtendMenus) return;
    const USHORT selected = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, MPFROMSHORT(TRUE), MPVOID));
    auto select = [&](USHORT id, bool post) {
        // The outer levels are sent, so they are open when the call returns. The last selection is
        // posted and handled after them, once its submenu is up.
        if (post) WinPostMsg(menu, MM_SELECTITEM, MPFROM2SHORT(id, TRUE), MPVOID);
        else WinSendMsg(menu, MM_SELECTITEM, MPFROM2SHORT(id, TRUE), MPVOID);
    };
    const Main* main = MainObject();
    // Selects the second history entry, 1332, so that entry must be filled.
    if (selected == 1300 && m->MainWnd < kEditorSlots && m->History.entries[1][0]) {
        select(1332, true);
    } else if (selected == 2000 && m->EWndCount < 2 && main && main->MWndCount >= 2) {
        select(2006, false);
        select(6004, false);
        select(USHORT(2201 + m->MainWnd), true);
    } else if (selected == 2000 && m->EWndCount >= 2) {
        select(2100, false);
        select(USHORT(2261 + m->EWnd), true);
    } else if (selected == 2152 && m->BufCount > 0) {
        select(6006, false);
        select(USHORT(2231 + m->EBuf), true);
    }
}
