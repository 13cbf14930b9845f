// The Clipboard view: opening it, filling it from the clipboard's text,
// moving the focus between it and the active editor window, its first
// place and its kept place.
#include "editor/windows/ClipboardView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/MainWindows.h"
#include "editor/engine/Memory.h"
#include "editor/windows/Painting.h"
#include "editor/windows/StartWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/engine/TextStore.h"
#include "editor/windows/WindowPlacement.h"
#include "os2.h"

using quillpad::Ini;
using quillpad::Settings;

namespace {

// Shows the clipboard's text in a read-only buffer of one fixed main window slot.
// ShowClipboardView refills an existing view and moves the focus, or has OpenClipboardView create
// one and then fills it. RefillClipboardView empties the buffer and lifts its read-only state
// around ReadClipboardText, which copies and inserts the text and leaves a remark in readNote for
// the title. The remaining functions keep the frame's place and work out its first rectangle.
constexpr USHORT kStatusWrapButton = 1258;
constexpr char kViewTitle[] = "Clipboard Text View";
constexpr char kBufferName[] = "Clipbrd";

MainWindow* View() { return MainWindowAt(kClipboardSlot); }

// What the last read found besides plain text, for the view's title (the
// view has no message field); the editor's thread only.
std::string readNote;

bool EditorSlot(LONG slot) { return slot >= 0 && slot < kEditorSlots; }

HAB EditorHab() { return MainObject() ? MainObject()->hab : 0; }

void ClipboardBox(MainWindow* m, const std::string& caption, const std::string& text) {
    (void)m;
    EditorMessageBox(HWND_DESKTOP, caption, text, MB_CANCEL | MB_ICONHAND | MB_MOVEABLE);
}

// A failed close is only reported; the callers carry on with what they have read.
void CloseClipboard(MainWindow* m) {
    if (!WinCloseClipbrd(EditorHab())) ClipboardBox(m, "Clipboard error", "Failed to close clipboard.");
}

// Control characters other than the line ends, tab, form feed and the
// end-of-file mark: the clipboard holds binary data rather than text.
bool LooksBinary(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        // The unsigned cast keeps bytes from 0x80 up out of the test below: 0xE9 stays 233, where
        // a signed char would be negative and count as a control character.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != 0x1A) return true;
    }
    return false;
}

// The first load of the view's empty buffer (StartBuffer does not wait for
// it) ends before the buffer is refilled. The load thread tells the view's
// window that it is done, so this thread answers it meanwhile; at most 5 s.
void WaitForViewLoad(EditBuffer* buf) {
    ULONG posts = 0;
    // Counts rounds of 5 ms, at most 1000 of them, not clock time. A failing query ends the wait
    // just as a posted semaphore does.
    for (int waited = 0; buf->LoadSem && waited < 5000; waited += 5) {
        if (DosQueryEventSem(buf->LoadSem, &posts) != NO_ERROR || posts > 0) return;
        QMSG q{};
        // Peeking lets messages sent from other threads be delivered, while PM_NOREMOVE leaves
        // posted ones in the queue.
        WinPeekMsg(EditorHab(), &q, 0, 0, 0, PM_NOREMOVE);
        DosWaitEventSem(buf->LoadSem, 5);
    }
}

void SetViewTitle(MainWindow* v, const std::string& title) {
    if (v && v->hWndFrame) WinSetWindowText(v->hWndFrame, title.c_str());
}

void DisableWrapButton(MainWindow* v) {
    if (v->StatusWnd && v->StatusWnd->hWndFrame)
        WinEnableWindow(WinWindowFromID(v->StatusWnd->hWndFrame, kStatusWrapButton), FALSE);
}

}  // namespace

const std::string& ClipboardViewNote() { return readNote; }

ULONG ClipboardViewLimit() {
    const LONG mb = Settings().MaxFileSize > 0 ? Settings().MaxFileSize : 5;
    // The cap of 1024 MB gives 1073741824 bytes, which still fits a signed 32-bit length as
    // InsertText is given; 4096 MB would wrap to 0 in 32 bits.
    return ULONG(std::min<LONG>(mb, 1024)) * 1024 * 1024;
}

BOOL ReadClipboardText(MainWindow* m) {
    const HAB hab = EditorHab();
    if (!WinOpenClipbrd(hab)) {
        ClipboardBox(m, "Clipboard error", "Failed to open clipboard.");
        return FALSE;
    }
    const CLIPDATA data = WinQueryClipbrdData(hab, CF_TEXT);
    // Recorded before the test below, so a clipboard without text sets the field to 0.
    if (m) m->ClipboardText = ULONG(data);
    MainWindow* v = View();
    if (!data) {
        CloseClipboard(m);
        readNote = "no text";
        return FALSE;
    }
    const char* text = reinterpret_cast<const char*>(data);
    // The text ends at its first zero byte; whatever follows it is neither inserted nor checked
    // for binary data.
    size_t length = std::strlen(text);
    const size_t limit = ClipboardViewLimit();
    const size_t whole = length;
    readNote.clear();
    if (length > limit) length = limit;
    // One of the ten extra bytes holds the terminator written at block[length].
    char* block = static_cast<char*>(qp::Allocate(length + 10));
    if (!block) {
        CloseClipboard(m);
        ClipboardBox(m, "Clipboard block error", "Memory allocation error.");
        return FALSE;
    }
    // The clipboard owns the memory behind text, so the copy must be made before the close and
    // text must not be used after it.
    std::memcpy(block, text, length);
    block[length] = 0;
    CloseClipboard(m);
    // Without a view, buffer or cursor nothing is inserted, yet the read still counts as done and
    // returns TRUE.
    EditCursor* cur = v && BufferAt(v, 0) ? v->EditCursors[0] : nullptr;
    if (cur) InsertText(cur, cur->CursorOffset, block, LONG(length), cur->CursorLine, kNoUndo);
    const bool binary = LooksBinary(block, length);
    qp::Release(block);
    // Being cut short takes precedence over binary data in the note. With a 5 MB limit, 6000000
    // bytes of text leave "first 5242880 bytes".
    if (whole > length) {
        char said[200];
        std::snprintf(said, sizeof said,
                      "The clipboard holds %zu bytes of text, more than the %zu the view takes.\n"
                      "The view shows the first %zu bytes; the clipboard keeps all of it.",
                      whole, limit, length);
        ClipboardBox(m, "Clipboard error", said);
        readNote = "first " + std::to_string(length) + " bytes";
    } else if (binary) {
        readNote = "binary data";
    }
    return TRUE;
}

BOOL RefillClipboardView(MainWindow* v, MainWindow* reader) {
    if (!v || v->MainWnd != kClipboardSlot) return FALSE;
    EditBuffer* buf = BufferAt(v, 0);
    EditCursor* cur = EditWindowAt(v, 0) ? v->EditCursors[0] : nullptr;
    if (!buf || !cur) return FALSE;
    const HAB hab = EditorHab();
    // Opened before the buffer is emptied, so a failure here leaves the old text and title in
    // place.
    if (!WinOpenClipbrd(hab)) return FALSE;
    // The first load must not still be running when the buffer is reloaded.
    WaitForViewLoad(buf);
    qp::ReloadBufferFromFile(cur, kClipboardSlot, 0, 0, kBufferName);
    readNote.clear();
    buf->ReadOnly = 0;
    // The result is not needed: an empty clipboard leaves an empty buffer, and the note makes the
    // title "Clipboard Text View - no text".
    ReadClipboardText(reader ? reader : v);
    buf->ReadOnly = 1;
    // Filling the view is not an edit to save; QuerySaveOnClose asks nothing about a buffer whose
    // Modified is 0.
    buf->Modified = 0;
    if (v->TextViews[0]) RepaintEditWindow(v->TextViews[0], 0, 0);
    CursorToDocStart(cur);
    SetViewTitle(v, readNote.empty() ? std::string(kViewTitle) : std::string(kViewTitle) + " - " + readNote);
    WinCloseClipbrd(hab);
    return TRUE;
}

BOOL OpenClipboardView(MainWindow* m) {
    Main* main = MainObject();
    if (!main) return FALSE;
    if (!View()) {
        DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 1, 0);
        const LONG newWnd = main->NewWnd;
        // NewWnd is forced to 1 for CreateMain only and put back before the buffer is started.
        main->NewWnd = 1;
        if (m && EditorSlot(main->AMwnd) && EditorSlot(m->MainWnd)) main->AMwnd = m->MainWnd;
        const bool made = CreateMain(main, kClipboardSlot) == kClipboardSlot;
        main->NewWnd = newWnd;
        const bool started = made && StartBuffer(kClipboardSlot, 0, 0, kBufferName, 1, 1, 0);
        DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, -1, 0);
        // A failed start is tolerated when a buffer exists all the same. If CreateMain failed, the
        // check for a view below returns FALSE.
        if (made && !started && !BufferAt(View(), 0)) return FALSE;
    }
    MainWindow* v = View();
    if (!v) return FALSE;
    // An existing view that is already laid out keeps its place and size.
    if (!v->LaidOut) InitMainLayout(v, 0);
    v->Starting = 0;
    if (EditBuffer* buf = EditWindowAt(v, 0) ? BufferAt(v, 0) : nullptr) buf->ReadOnly = 1;
    DisableWrapButton(v);
    return TRUE;
}

BOOL ShowClipboardView(MainWindow* m) {
    Main* main = MainObject();
    if (!m || !main) return FALSE;
    if (MainWindow* v = View()) {
        RefillClipboardView(v, m);
        // Both branches follow a refill. A caller in a slot up to kCollectorSlot sends the focus
        // to the view; one in a higher slot sends it back to the current edit window of the main
        // window in slot AMwnd.
        if (m->MainWnd <= kCollectorSlot) {
            if (EditWindow* w = EditWindowAt(v, 0)) {
                WinSetActiveWindow(HWND_DESKTOP, v->hWndFrame);
                WinSetFocus(HWND_DESKTOP, w->hWndClient);
            }
        } else if (MainWindow* active = MainWindowAt(main->AMwnd)) {
            if (EditWindow* w = EditWindowAt(active, active->EWnd)) {
                WinSetActiveWindow(HWND_DESKTOP, active->hWndFrame);
                WinSetFocus(HWND_DESKTOP, w->hWndClient);
            }
        }
        return TRUE;
    }
    // OpenClipboardView saves and restores NewWnd too, but sees the 1 set here, so the caller's
    // value has to be put back after it.
    const LONG newWnd = main->NewWnd;
    main->NewWnd = 1;
    // ClipboardViewRect takes the main window in slot AMwnd as its reference.
    if (EditorSlot(m->MainWnd)) main->AMwnd = m->MainWnd;
    const BOOL opened = OpenClipboardView(m);
    main->NewWnd = newWnd;
    MainWindow* v = View();
    if (!opened) {
        // A view can remain after a failed open; it is taken out of its starting state and given
        // the focus.
        if (v) {
            v->Starting = 0;
            WinSetFocus(HWND_DESKTOP, v->hWndFrame);
        }
        return FALSE;
    }
    // A view lacking its window or buffer stays up with the reason in its title, and the call
    // still returns TRUE.
    if (!EditWindowAt(v, 0) || !BufferAt(v, 0)) {
        SetViewTitle(v, std::string("Clipboard Error - ") + (EditWindowAt(v, 0) ? "No buffer allocated" : "No window allocated"));
        return TRUE;
    }
    v->Starting = 0;
    RefillClipboardView(v, m);
    return TRUE;
}

void SaveClipbrdPos(MainWindow* m) {
    MainWindow* v = View();
    if (!m || !v || !v->hWndFrame) return;
    SWP p{};
    // Minimized, maximized or empty frames are not recorded, so the last normal place stays kept.
    if (!WinQueryWindowPos(v->hWndFrame, &p) || (p.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) || p.cx <= 0 || p.cy <= 0) return;
    m->ClipboardPos = p;
    // Filled by position: like SWP, the record has cy before cx and y before x.
    Ini().clipbrdPos = quillpad::PositionRecord{LONG(p.fl), p.cy, p.cx, p.y, p.x, p.hwndInsertBehind, p.hwnd, 0, 0};
}

// The pointers are read as well as written: without an active main window their incoming values
// serve as the reference rectangle. The vertical axis runs upward from the bottom of the screen,
// so a place below that window is found by subtracting the view's height parts from its y.
void ClipboardViewRect(MainWindow* v, LONG* x, LONG* y, LONG* cx, LONG* cy) {
    const Main* main = MainObject();
    MainWindow* active = main ? MainWindowAt(main->AMwnd) : nullptr;
    SWP a{};
    if (active && active->hWndFrame) WinQueryWindowPos(active->hWndFrame, &a);
    else a = SWP{0, *cy, *cx, *y, *x, 0, 0, 0, 0};
    const LONG statusHeight = active ? active->StatusHeight : v->StatusHeight;
    const LONG cell = std::max(Settings().CharHeight, 1);
    // A setting of 0 lines counts as 1 and 500 as 200, so the computed height stays bounded.
    const LONG lines = std::clamp(Settings().CollectorLines, 1, 200);
    const quillpad::PositionRecord& saved = Ini().clipbrdPos;
    // A kept size must lie above 15 and below the screen size in both directions, else the default
    // place is used. An accepted one is still raised to a minimum: with a border of 4, a kept
    // width of 100 becomes 250.
    if (Settings().SaveClipbrdPos && saved.cx > 15 && saved.cx < v->cxScreen && saved.cy > 15 && saved.cy < v->cyScreen) {
        *x = saved.x;
        *y = saved.y;
        *cx = std::max(2 * v->cySizeBorder + 242, LONG(saved.cx));
        *cy = std::max(v->cyHScroll + 2 * v->cySizeBorder + v->cyTitleBar + statusHeight + 2 * cell, LONG(saved.cy));
        return;
    }
    *x = a.x;
    *cx = a.cx;
    *cy = v->cyHScroll + 2 * v->cySizeBorder + v->cyTitleBar + statusHeight + lines * cell;
    *y = a.y - (lines * cell + v->cyHScroll + v->StatusHeight * v->StatusBottom + 4 + v->MenuHeight + 2);
}
