// The status line's object, class and frame, and its message field: a
// message stays for a number of periods of the message time-out (timer 12
// of the main window clears it), a clearable one goes at the first tick or
// the next editing key. The text per slot is kept under a lock because
// worker threads report here too.
#include "editor/windows/StatusLine.h"
#include "editor/dialogs/EditorHelp.h"
#include "editor/windows/PresParams.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/WindowObjects.h"
#include "editor/windows/CommandSeams.h"
#include "editor/engine/HexView.h"
#include "editor/windows/MainCommands.h"
#include "editor/windows/MenuStates.h"
#include "editor/engine/TextStore.h"
#include "editor/windows/Toolbar.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/engine/exec/Macro.h"
#include "editor/records/EditOptions.h"
#include "editor/records/TextView.h"
#include "os2.h"

using quillpad::Ini;
using quillpad::Settings;

namespace {

constexpr char kStatusClassTemplate[] = " StatWindow";

// Clearing a message empties shown but leaves last, which is how a click on the message field can
// bring the previous message back. A waiting message also holds off the byte display of hex and
// window-wrap mode.
struct MessageState {
    char shown[64] = {};    // what the message field shows
    char last[64] = {};     // what a message or hint showed last
    bool waiting = false;   // timer 12 runs for it
    bool clearable = true;  // the next tick (or editing key) clears it
    bool highlight = false;
    bool hint = false;      // what shows is a toolbar hint
};

// Not recursive: a function that holds it must let go before calling StatusMessage or
// ClearStatusMessage, which lock it themselves.
std::mutex messageLock;  // guards messages[]
MessageState messages[12];

// The offset counts bytes into presParams, and memcpy avoids any demand on alignment. Zero and
// negative values count as not set, so a stored black (0) also yields the fallback.
LONG StatusColor(size_t offset, LONG fallback) {
    LONG rgb = 0;
    std::memcpy(&rgb, Ini().presParams + offset, sizeof rgb);
    return rgb > 0 ? rgb : fallback;
}

// Once Main is marked Closed, or is gone, messages get default handling, so no status object is
// looked up during the end of the editor.
MRESULT EXPENTRY StatusWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Main* main = MainObject();
    if (main && !main->Closed) return ToClientObject(main, hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Invalidate(MainWindow* main) {
    if (main && main->StatusWnd && main->StatusWnd->hWndClient)
        WinInvalidateRect(main->StatusWnd->hWndClient, nullptr, FALSE);
}

// The boxes of the line: x from, x to, and the text's rectangle.
struct Box {
    LONG x1, x2, t1, t2;
};
// PaintStatusWindow frames the boxes from this table, but DrawFields and FieldAt repeat the x
// values as numbers. Moving a box means changing all three, or text and clicks no longer match the
// frame.
constexpr Box kBoxes[] = {
    {2, 24, 0, 0},        // L/C button
    {26, 48, 0, 0},       // N/P button
    {50, 100, 71, 100},   // W button and the wrap field
    {102, 240, 102, 240}, // position and the undo gauge
    {242, 278, 242, 278}, // insert
    {280, 320, 280, 320}, // mode
    {322, 336, 322, 336}, // lock
    {338, 362, 338, 362}, // auto indent
    {364, 400, 364, 400}, // macro
};
constexpr LONG kMessageX = 402;

// Dark left and top edges with white right and bottom ones give the sunken look; y grows upwards.
// For y 3 and h 18 the edges lie at 2 and 19. The colour table is reset first because the CLR_
// values are indexes, not RGB.
void SunkenBox(HPS hps, LONG x1, LONG x2, LONG y, LONG h) {
    GpiCreateLogColorTable(hps, LCOL_RESET, 0, 0, 0, nullptr);
    POINTL p{x1, y - 1};
    GpiSetColor(hps, CLR_DARKGRAY);
    GpiMove(hps, &p);
    p = {x1, y + h - 2};
    GpiLine(hps, &p);
    p = {x2 - 1, y + h - 2};
    GpiLine(hps, &p);
    GpiSetColor(hps, CLR_WHITE);
    p = {x2, y + h - 3};
    GpiMove(hps, &p);
    p = {x2, y - 1};
    GpiLine(hps, &p);
    p = {x1 + 1, y - 1};
    GpiLine(hps, &p);
}

// The stored colours are RGB, so the table is switched for this call and reset at the end for the
// CLR_ users that follow. The field is filled before the text is drawn, which removes a longer old
// text. Highlight swaps the two colours.
void FieldText(HPS hps, const StatusField& f, LONG x1, LONG x2, LONG height) {
    const LONG back = StatusColor(236, 0xCCD8FF), fore = StatusColor(232, 0);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL r{x1 + 1, 3, x2 - 1, height - 4};
    WinFillRect(hps, &r, f.highlight ? fore : back);
    RECTL t{x1 + 2, 3, x2 - 1, height - 4};
    WinDrawText(hps, -1, f.text.c_str(), &t, f.highlight ? back : fore, f.highlight ? fore : back,
                DT_LEFT | DT_VCENTER);
    GpiCreateLogColorTable(hps, LCOL_RESET, 0, 0, 0, nullptr);
}

void SetButton(HWND button, const char* text, bool highlight) {
    if (!button) return;
    // Room for three characters and the terminator; the labels used are single letters. The text
    // is set only when it differs, which spares the button a needless update.
    char now[4] = {};
    WinQueryWindowText(button, sizeof now, now);
    if (std::strcmp(now, text) != 0) WinSetWindowText(button, text);
    WinSendMsg(button, BM_SETHILITE, MPFROMSHORT(highlight), MPVOID);
}

// The field the pointer is over: 0 none, else the box number + 1 (2 wrap,
// 3 position, ... 8 macro) or 9 the message field; strict bounds.
LONG FieldAt(LONG x, LONG width) {
    // These are the text ranges of the boxes without the L/C and N/P buttons, hence the + 2: x =
    // 250 falls in the third pair, i = 2, and gives 4, the insert field. x = 240 lies on an edge
    // and gives 0.
    const LONG bounds[][2] = {{71, 100}, {102, 240}, {242, 278}, {280, 320}, {322, 336}, {338, 362}, {364, 400}};
    for (LONG i = 0; i < 7; ++i)
        if (x > bounds[i][0] && x < bounds[i][1]) return i + 2;
    if (x > kMessageX && x < width - 3) return 9;
    return 0;
}

// The order of the branches matters. A field whose own condition fails drops through to the later
// ones, which explain the refusal: mode (5) under window wrap ends at "Cannot toggle in this
// mode!", and lock (6) in a read-only buffer at "View mode!". In hex mode the wrap and auto indent
// fields are ignored without a message.
void ClickField(MainWindow* main, LONG field) {
    EditWindow* w = EditWindowAt(main, main->EWnd);
    EditCursor* cur = w ? main->EditCursors[main->EWnd] : nullptr;
    EditBuffer* buf = BufferAt(main, main->EBuf);
    if (!cur || !buf || main->MainWnd >= kEditorSlots) return;
    DismissMenus(main);
    if (field == 3) {
        DoTextCommand(cur, 820);
        return;
    }
    if (field == 9) {
        std::string last;
        {
            // Copied under the lock and used after its release, since StatusMessage takes the same
            // lock.
            std::lock_guard lock(messageLock);
            last = messages[main->MainWnd].last;
        }
        // Shown as not clearable, and therefore highlighted, until button 1 is released. If
        // nothing was shown before, the text is empty and StatusMessage returns at once.
        StatusMessage(main, last, 0, 2, 0, 0);
    } else if (field == 5 && !buf->WndWrap) {
        DoTextCommand(cur, 737);
    } else if (field == 6 && !buf->ReadOnly) {
        DoTextCommand(cur, 738);
    } else if (field == 4 && !buf->WndWrap) {
        DoTextCommand(cur, 714);
    } else if (field == 8) {
        DoEditCommand(cur, 704, 0, 0, 0);
    } else if (buf->WndWrap) {
        StatusMessage(main, "Cannot toggle in this mode!", 0, 1, 1, 1);
    } else if (cur->Hexedit) {
    } else if (field == 2 && !buf->ReadOnly) {
        DoTextCommand(cur, 727);
    } else if (field == 7 && !buf->ReadOnly) {
        DoTextCommand(cur, 716);
    } else if ((field == 4 || field == 7) && buf->ReadOnly) {
    } else if (buf->ReadOnly) {
        StatusMessage(main, "View mode!", 0, 1, 1, 1);
    }
    if (StatusWindow* s = main->StatusWnd; s && s->hButtonWrap) WinEnableWindow(s->hButtonWrap, buf->IsText != 0);
}

}  // namespace

namespace {

// Shared by the status lines of all slots. It carries the field from button down to button up, so
// that only a press on the message field is followed by a clear.
LONG pressedField = 0;  // the field button 1 went down on (9 the message field)

// The position and the size 21 by 10 are provisional; PaintStatusWindow places the buttons on each
// paint.
HWND MakeButton(HWND frame, HWND owner, ULONG id, const char* text, HWND behind) {
    return WinCreateWindow(frame, WC_BUTTON, text, BS_PUSHBUTTON | BS_NOPOINTERFOCUS | WS_SYNCPAINT | WS_VISIBLE, 0, 0,
                           21, 10, owner, behind, id, nullptr, nullptr);
}

// The buttons are children of the frame but owned by the client, so their WM_COMMAND arrives in
// ClientProc and goes on to OnStatusCommand. Only editor slots get the popup menu.
MRESULT OnStatusCreate(StatusWindow* s, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    s->hButtonLC = MakeButton(frame, hwnd, kStatusButtonLC, "L", HWND_BOTTOM);
    s->hButtonNP = MakeButton(frame, hwnd, kStatusButtonNP, "N", HWND_TOP);
    s->hButtonWrap = MakeButton(frame, hwnd, kStatusButtonWrap, "W", HWND_BOTTOM);
    if (s->MainWnd < kEditorSlots) {
        s->hPopup = WinLoadMenu(HWND_OBJECT, quillpad::Editor().hmodEditor, kResPopupStatus);
        if (s->hPopup) WinSetOwner(s->hPopup, hwnd);
    }
    return WinDefWindowProc(hwnd, WM_CREATE, mp1, mp2);
}

// The N/P and L/C buttons act here at once; other commands are posted to the main client. Without
// a cursor and buffer the three button ids are dropped, while popup items still go through.
MRESULT OnStatusCommand(StatusWindow* s, MainWindow* main, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1);
    EditWindow* w = EditWindowAt(main, s->EWnd);
    EditCursor* cur = w ? main->EditCursors[s->EWnd] : nullptr;
    EditBuffer* buf = BufferAt(main, s->EBuf);
    if (cur && buf) {
        if (id == kStatusButtonNP) {
            DoTextCommand(cur, 732);
            UpdateStatusFields(main);
        } else if (id == kStatusButtonLC) {
            DoTextCommand(cur, 718);
            UpdateStatusFields(main);
        } else if (id == kStatusButtonWrap && WinIsWindowEnabled(s->hButtonWrap)) {
            // A wrap under way is ended first: Wrapping is cleared and hevWrap awaited for up to
            // 10 seconds, so the posted command does not normally meet a running wrap.
            if (buf->Wrapping.load()) {
                buf->Wrapping = 0;
                if (main->hevWrap) DosWaitEventSem(main->hevWrap, 10000);
            }
            WinPostMsg(main->hWndClient, WM_COMMAND, mp1, mp2);
        } else if (main->hWndClient) {
            // The popup's items are the main window's commands.
            WinPostMsg(main->hWndClient, WM_COMMAND, mp1, mp2);
        }
    } else if (id != kStatusButtonNP && id != kStatusButtonLC && id != kStatusButtonWrap && main->hWndClient) {
        WinPostMsg(main->hWndClient, WM_COMMAND, mp1, mp2);
    }
    // Clicking a button must not leave the typing elsewhere, so the edit window's frame is made
    // active again.
    if (w && w->hWndClient) WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
    return 0;
}

// Centred on `at` (the main client, or an edit window's client for its
// title bar); the commands go to the main client either way.
void ShowStatusPopup(StatusWindow* s, MainWindow* main, HWND at) {
    if (!s || !s->hPopup || !at) return;
    main->Active = 1;
    PrepareMenu(main, s->hPopup);
    RECTL r;
    WinQueryWindowRect(at, &r);
    // The preselected item follows the active edit window: window 0 gives 2261 and window 3 gives
    // 2264. Without an edit window the first one is taken.
    const USHORT item = USHORT(2261 + (EditWindowAt(main, main->EWnd) ? main->EWnd : 0));
    s->PopupShown = 1;
    main->hPopupOpen = s->hPopup;
    // The offsets shift the corner from the middle: a client of 800 by 600 puts it at x 250, y
    // 400. The constrain flags keep the menu on the screen.
    WinPopupMenu(at, main->hWndClient, s->hPopup, r.xRight / 2 - 150, r.yTop / 2 + 100, item,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_SELECTITEM | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3 |
                     PU_KEYBOARD);
}

}  // namespace

void ShowActiveBufferPopup(MainWindow* main, HWND at) {
    if (main && main->MainWnd < kEditorSlots) ShowStatusPopup(main->StatusWnd, main, at);
}

BOOL CreateStatusFrame(StatusWindow* status, HWND parentFrame) {
    if (CreateBarFrame(status, status->MainWnd, kStatusClassTemplate, StatusWndProc, parentFrame, kFrameIdStatus) !=
        BarFrame::Made)
        return FALSE;
    // PaintStatusWindow refuses to draw before this is set. The slot's message state starts afresh
    // below, or a message of the slot's former window would show up again.
    status->Created = 1;
    std::lock_guard lock(messageLock);
    messages[status->MainWnd] = MessageState{};
    return TRUE;
}

MRESULT StatusWindowObject::FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return SavedFrameProc ? SavedFrameProc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT StatusWindowObject::ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MainWindow* main = MainWindowAt(MainWnd);
    if (!main) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE: return OnStatusCreate(this, hwnd, mp1, mp2);
    case WM_DESTROY:
        // The menu was loaded under HWND_OBJECT, so it is not destroyed along with the client's
        // children and has to go here.
        if (hPopup) WinDestroyWindow(hPopup);
        hPopup = 0;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_PAINT:
        // PaintAllowed is 0 while PaintStatusWindow moves the buttons, so a paint caused by that
        // does not enter it again. Begin and end paint only validate the update region; the
        // drawing then covers the whole line in its own presentation space.
        if (PaintAllowed && !main->Closing && !main->Arranging) {
            RECTL update;
            HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
            if (hps) WinEndPaint(hps);
            PaintStatusWindow(this, TRUE);
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // Erasing is left out because PaintStatusWindow fills the whole rectangle itself.
    case WM_ERASEBACKGROUND: return 0;
    case WM_COMMAND: return OnStatusCommand(this, main, mp1, mp2);
    case WM_HELP: ShowHelpPanel(kStatusHelpPanel); return 0;
    case WM_PRESPARAMCHANGED:
        if (main->PresParamsOn && !main->Sizing) {
            SavePresParams(main);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_MOUSEMOVE:
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
        return 0;
    case WM_BUTTON1DOWN: {
        RECTL all;
        WinQueryWindowRect(hwnd, &all);
        pressedField = FieldAt(SHORT1FROMMP(mp1), all.xRight);
        if (pressedField) ClickField(main, pressedField);
        return 0;
    }
    case WM_BUTTON1UP:
        if (pressedField == 9) ClearStatusMessage(main, 1);
        pressedField = 0;
        return 0;
    case WM_BUTTON2DOWN:
        if (WinQueryFocus(HWND_DESKTOP) != main->hWndFrame) {
            WinSetFocus(HWND_DESKTOP, main->hWndFrame);
            StatusMessage(main, "Focus set to main window.", 0, 1, 0, 0);
        }
        return 0;
    case WM_CONTEXTMENU:
        if (SHORT1FROMMP(mp1) == 0 || MainWnd >= kEditorSlots) return 0;
        ShowStatusPopup(this, main, main->hWndClient);
        return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Empty text is ignored and does not clear the field. With time 0 no timer is started, and the
// message stays until another replaces it or ClearStatusMessage is called. During a start with
// several files nothing is shown.
void StatusMessage(MainWindow* main, const std::string& text, LONG highlight, LONG time, LONG clearable, LONG beep) {
    if (!main || text.empty() || main->MainWnd > kCollectorSlot) return;
    const Main* m = MainObject();
    if (m && m->MultiFileStart) return;
    {
        std::lock_guard lock(messageLock);
        MessageState& s = messages[main->MainWnd];
        // Cuts the text to 63 characters and always terminates it, so the whole array can be
        // copied to last.
        std::snprintf(s.shown, sizeof s.shown, "%s", text.c_str());
        std::memcpy(s.last, s.shown, sizeof s.last);
        s.highlight = highlight || !clearable;
        s.clearable = clearable != 0;
        s.waiting = time > 0;
        s.hint = false;
    }
    // The sound comes after the lock is released, so another thread's message does not wait for
    // the beep.
    if (beep && !Settings().NoBeeps) {
        if (Settings().SystemSounds) WinAlarm(HWND_DESKTOP, WA_WARNING);
        else DosBeep(100, 50);
    }
    const LONG seconds = std::max<LONG>(1, Settings().MsgTimeout);
    if (time > 0 && main->hWndClient) {
        // Time counts periods of the time-out: time 2 with MsgTimeout 5 makes 10000 ms. A time-out
        // below 1 is taken as 1 second.
        WinStartTimer(0, main->hWndClient, kStatusTimer, ULONG(time * seconds * 1000));
    }
    Invalidate(main);
}

void StatusHint(MainWindow* main, const std::string& text, LONG highlight) {
    const Main* m = MainObject();
    if (!main || text.empty() || main->MainWnd > kCollectorSlot || (m && m->Closing)) return;
    StatusMessage(main, text, highlight, 1, 1, 0);
    // Set only after StatusMessage, which resets the hint mark for each text it shows.
    std::lock_guard lock(messageLock);
    messages[main->MainWnd].hint = true;
}

// Clears only what is marked as a hint, so an ordinary message that has replaced the hint stays.
// The inner block ends the lock before ClearStatusMessage takes it again.
void ClearStatusHint(MainWindow* main) {
    if (!main || main->MainWnd >= kMainWindowSlots) return;
    {
        std::lock_guard lock(messageLock);
        if (!messages[main->MainWnd].hint || !messages[main->MainWnd].shown[0]) return;
    }
    ClearStatusMessage(main, 1);
}

// A flag other than 1 does nothing. The field last is kept for a later click, and clearing waiting
// makes the next tick leave the empty field alone.
void ClearStatusMessage(MainWindow* main, LONG flag) {
    if (!main || flag != 1 || main->MainWnd >= kMainWindowSlots) return;
    {
        std::lock_guard lock(messageLock);
        MessageState& s = messages[main->MainWnd];
        s.shown[0] = 0;
        s.waiting = false;
        s.highlight = false;
    }
    Invalidate(main);
}

// The string is built while the lock is held, so the caller gets its own copy and not a pointer
// into shared state.
std::string StatusText(LONG slot) {
    if (slot < 0 || slot >= kMainWindowSlots) return {};
    std::lock_guard lock(messageLock);
    return messages[slot].shown;
}

bool StatusClearableByKey(MainWindow* main) {
    if (!main || main->MainWnd >= kMainWindowSlots) return false;
    std::lock_guard lock(messageLock);
    const MessageState& s = messages[main->MainWnd];
    return s.shown[0] && s.clearable;
}

void StatusTimerTick(MainWindow* main) {
    bool clear = false;
    {
        std::lock_guard lock(messageLock);
        MessageState& s = messages[main->MainWnd];
        // A message that is not clearable survives one tick.
        clear = s.waiting && s.clearable;
        // Set after the decision above, so it takes effect at the next tick: a message that is not
        // clearable, sent with time 1 and a 5 second time-out, goes after about 10 seconds. Main
        // must not be null here.
        s.clearable = true;
    }
    if (clear) {
        WinStopTimer(0, main->hWndClient, kStatusTimer);
        ClearStatusMessage(main, 1);
    }
}

// The limit is in kilobytes and the use in bytes: 524288 used of 1024 gives 50. The product is
// formed in 64 bits, as used * 100 passes 32 bits from about 21 million bytes. A full store shows
// 100 whatever the numbers say.
LONG UndoGaugePercent(LONG used, LONG maxKilobytes, bool full) {
    if (full) return 100;
    if (maxKilobytes <= 0) return 0;
    const long long percent = (long long)used * 100 / ((long long)maxKilobytes * 1024);
    return LONG(std::clamp<long long>(percent, 0, 100));
}

LONG UndoGaugeColor(LONG percent) { return percent >= 90 ? CLR_RED : percent >= 80 ? CLR_YELLOW : CLR_DARKGREEN; }

// Only gathers texts and highlights; DrawFields paints them. Without a window, cursor or buffer
// the fields come back in their default state.
StatusFieldTexts StatusFields(MainWindow* main) {
    StatusFieldTexts f;
    EditWindow* w = EditWindowAt(main, main->EWnd);
    EditCursor* cur = w ? main->EditCursors[main->EWnd] : nullptr;
    EditBuffer* buf = BufferAt(main, main->EBuf);
    if (!w || !cur || !buf) return f;
    TextView* view = main->TextViews[main->EWnd];
    const EditOptions& o = OptionsOf(w);
    const bool editable = !buf->ReadOnly;
    char t[64];
    // The fallback of 8 also keeps the division by the cell width below from dividing by zero.
    const LONG cellCx = view && view->CellCx > 0 ? view->CellCx : 8;
    // The first matching case wins: a margin being dragged shows its column, then window wrap
    // shows the view's columns, then word or view wrap shows the wrap column, and otherwise the
    // field reads "Off".
    if (w->MarginDrag) {
        std::snprintf(t, sizeof t, "%ld", (long)buf->WrapColumn);
        f.wrap.text = t;
    } else if (buf->WndWrap && view && view->Cols > 1 && (main->ClientRect[2] - LeftMarginSetting()) / cellCx >= view->Cols) {
        std::snprintf(t, sizeof t, "%ld", (long)view->Cols);
        f.wrap.text = t;
    } else if ((buf->IsText && !buf->LoadingFile.load() && buf->WrapColumn > 0 && buf->WordWrap && editable) ||
               (buf->ViewWrap && buf->ReadOnly)) {
        std::snprintf(t, sizeof t, "%ld", (long)buf->WrapColumn);
        f.wrap.text = t;
        f.wrap.highlight = Settings().WrapIndent && buf->WordWrap && editable;
    } else {
        f.wrap.text = "Off";
    }
    const HexView* hex = main->HexViews[main->EWnd];
    // The plain line and column give way to scroll and jump displays. In hex mode the top row is
    // printed without its last digit and a 0 added: offset 0x1230 / 16 is 0x123, shown as 0001230.
    if (!cur->Hexedit && !cur->ScrolledV && !cur->ScrolledH && !cur->JumpLine)
        std::snprintf(t, sizeof t, "L%6u : C%5u", unsigned(cur->CursorLine), unsigned(cur->CursorColumn));
    else if (cur->Hexedit && cur->ScrolledV)
        std::snprintf(t, sizeof t, "TL: %6.6X0", unsigned(hex ? hex->TopOffset / 16 : 0));
    else if (cur->ScrolledV)
        std::snprintf(t, sizeof t, "TL %6u :%6u", unsigned(cur->TopLine), unsigned(buf->Lines));
    else if (cur->JumpLine)
        std::snprintf(t, sizeof t, "ML %6u :%6u", unsigned(cur->JumpLine), unsigned(buf->Lines));
    else if (cur->ScrolledH)
        std::snprintf(t, sizeof t, "FC %6u", unsigned(cur->HScroll + 1));
    else
        std::snprintf(t, sizeof t, "CP: %7.7X", unsigned(cur->CursorOffset));
    f.position.text = t;
    // For a read-only buffer these three fields keep their defaults, as insert mode, lock and auto
    // indent concern editing.
    if (editable) {
        f.insert = o.InsertMode ? StatusField{"Ins", true} : StatusField{"Owrt", false};
        f.lock = {"L", buf->Locked || Settings().AutoLock};
        f.autoIndent = {"AI", o.AutoIndent != 0};
    }
    f.mode = buf->ReadOnly ? StatusField{"View", false} : buf->Modified ? StatusField{"Mod", true} : StatusField{"Edit", false};
    const std::string macro = MacroFieldText(cur);
    f.macro = {macro, macro == "Rec" || macro == "Play"};
    return f;
}

namespace {

void DrawGauge(HPS hps, MainWindow* main) {
    EditBuffer* buf = BufferAt(main, main->EBuf);
    if (!buf) return;
    const LONG percent = UndoGaugePercent(buf->UndoUsed, Settings().UndoMaxSize, buf->UndoFull != 0);
    GpiCreateLogColorTable(hps, LCOL_RESET, 0, 0, 0, nullptr);
    // The position box is 138 wide from x = 102, so 50 percent ends at 102 + 69 = 171. At 0
    // percent the rectangle is empty and nothing is drawn.
    RECTL r{102, 3, 102 + percent * 138 / 100, 6};
    if (r.xRight > r.xLeft) WinFillRect(hps, &r, UndoGaugeColor(percent));
}

// The message field's text: a message, or the byte under the cursor in hex
// and window-wrap mode.
void UpdateMessageText(MainWindow* main) {
    EditWindow* w = EditWindowAt(main, main->EWnd);
    EditCursor* cur = w ? main->EditCursors[main->EWnd] : nullptr;
    EditBuffer* buf = BufferAt(main, main->EBuf);
    std::lock_guard lock(messageLock);
    MessageState& s = messages[main->MainWnd];
    if (cur && buf && !cur->HintShown) {
        if (cur->Hexedit || buf->WndWrap) {
            // A timed message has precedence over the byte display, which returns once waiting is
            // cleared. At or past the end of the text the byte is taken as 0. Only shown is
            // written, so last still holds the last real message.
            if (!s.waiting) {
                const BYTE b = cur->CursorOffset < buf->TextLen ? BufferCharAt(buf, cur->CursorOffset) : 0;
                std::snprintf(s.shown, sizeof s.shown, "Decimal:  %03u     Ascii:  %c", unsigned(b), b >= 32 ? char(b) : ' ');
            }
        } else if (std::strstr(s.shown, "Decimal:")) {
            // On leaving hex or window-wrap mode the old byte display is recognised by its
            // "Decimal:" prefix and removed.
            s.shown[0] = 0;
        }
    }
}

void DrawFields(StatusWindow* status, MainWindow* main, HPS hps, LONG width, LONG height, bool positionOnly) {
    const StatusFieldTexts f = StatusFields(main);
    FieldText(hps, f.position, 102, 240, height);
    // The gauge must follow the position text, because FieldText fills the same area from y = 3
    // and would wipe it out.
    if (BufferAt(main, main->EBuf) && BufferAt(main, main->EBuf)->Modified) DrawGauge(hps, main);
    if (!positionOnly) {
        FieldText(hps, f.wrap, 71, 100, height);
        FieldText(hps, f.insert, 242, 278, height);
        FieldText(hps, f.lock, 322, 336, height);
        FieldText(hps, f.autoIndent, 338, 362, height);
        FieldText(hps, f.macro, 364, 400, height);
    }
    FieldText(hps, f.mode, 280, 320, height);
    UpdateMessageText(main);
    StatusField message;
    {
        // Text and highlight are copied together under the lock, and the drawing happens without
        // it.
        std::lock_guard lock(messageLock);
        message = {messages[main->MainWnd].shown, messages[main->MainWnd].waiting && !messages[main->MainWnd].clearable};
        if (messages[main->MainWnd].highlight) message.highlight = true;
    }
    if (main->MainWnd <= kCollectorSlot) FieldText(hps, message, kMessageX, width - 4, height);
    (void)status;
}

void UpdateButtons(StatusWindow* s, MainWindow* main) {
    EditWindow* w = EditWindowAt(main, s->EWnd);
    if (!w) return;
    const EditOptions& o = OptionsOf(w);
    WinEnableWindow(s->hButtonLC, TRUE);
    WinEnableWindow(s->hButtonNP, TRUE);
    SetButton(s->hButtonNP, o.PersistentBlocking ? "P" : "N", o.PersistentBlocking != 0);
    SetButton(s->hButtonLC, o.ColumnBlocking ? "C" : "L", o.ColumnBlocking != 0);
    if (s->MainWnd < kEditorSlots) {
        EditBuffer* buf = BufferAt(main, s->EBuf);
        WinEnableWindow(s->hButtonWrap, buf && buf->IsText);
        // A read-only buffer lights the button by ViewWrap and an editable one by WordWrap, as
        // these are separate settings.
        if (buf && buf->IsText) SetButton(s->hButtonWrap, "W", buf->ReadOnly ? buf->ViewWrap != 0 : buf->WordWrap != 0);
    } else {
        WinEnableWindow(s->hButtonWrap, FALSE);
    }
}

}  // namespace

void UpdateStatusFields(MainWindow* main) {
    const Main* m = MainObject();
    if (!main || (m && m->MultiFileStart) || main->Closing || !main->StatusWnd || !main->StatusWnd->hWndClient) return;
    WinInvalidateRect(main->StatusWnd->hWndClient, nullptr, FALSE);
}

// Draws at once in a presentation space of its own instead of waiting for WM_PAINT, and skips the
// frames, buttons and the fields that positionOnly leaves out.
void UpdateStatusPosition(MainWindow* main) {
    const Main* m = MainObject();
    if (!main || !main->Ready || (m && m->MultiFileStart) || !main->StatusWnd || !main->StatusWnd->hWndClient) return;
    StatusWindow* s = main->StatusWnd;
    HPS hps = WinGetPS(s->hWndClient);
    if (!hps) return;
    RECTL all;
    WinQueryWindowRect(s->hWndClient, &all);
    DrawFields(s, main, hps, all.xRight, all.yTop, true);
    WinReleasePS(hps);
}

void PaintStatusWindow(StatusWindow* status, BOOL fill) {
    MainWindow* main = status ? MainWindowAt(status->MainWnd) : nullptr;
    if (!main || !status->Created || main->Closing || !status->hWndClient) return;
    RECTL all;
    WinQueryWindowRect(status->hWndClient, &all);
    HPS hps = WinGetPS(status->hWndClient);
    if (!hps) return;
    const LONG height = all.yTop;
    // The background is an RGB value and the border uses CLR_ indexes, so the table is switched
    // for the fill and reset right after it.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(hps, &all, StatusColor(236, 0xCCD8FF));
    GpiCreateLogColorTable(hps, LCOL_RESET, 0, 0, 0, nullptr);
    WinDrawBorder(hps, &all, 3, 3, CLR_DARKGRAY, CLR_WHITE, DB_DEPRESSED);
    for (const Box& b : kBoxes) SunkenBox(hps, b.x1, b.x2, 3, height - 6);
    SunkenBox(hps, kMessageX, all.xRight - 4, 3, height - 6);
    // Held at 0 while the buttons are moved and updated, so that ClientProc does not start a
    // second paint inside this one.
    status->PaintAllowed = 0;
    const LONG bh = std::max<LONG>(4, height - 4);
    const LONG x0 = 0;
    WinSetWindowPos(status->hButtonLC, HWND_TOP, x0 + 4, 2, 21, bh, SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW);
    WinSetWindowPos(status->hButtonNP, HWND_TOP, x0 + 28, 2, 21, bh, SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW);
    WinSetWindowPos(status->hButtonWrap, HWND_TOP, x0 + 52, 2, 17, bh, SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW);
    UpdateButtons(status, main);
    status->PaintAllowed = 1;
    if (fill) DrawFields(status, main, hps, all.xRight, height, false);
    WinReleasePS(hps);
    // A full paint ends the first-column display: with ScrolledH back at 0 the position field
    // returns to line and column at the next update.
    if (EditWindowAt(main, main->EWnd))
        if (EditCursor* cur = main->EditCursors[main->EWnd]) cur->ScrolledH = 0;
}

void PlaceStatusWindow(StatusWindow*) {}
