// The status line's object, class and frame, and its message field: a
// message stays for a number of periods of the message time-out (timer 12
// of the main window clears it), a clearable one goes at the first tick or
// the next editing key. The text per slot is kept under a lock because
// worker threads report here too.
#include "StatusLine.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include "EditWindows.h"
#include "EditorIds.h"
#include "EditorState.h"
#include "MainWindows.h"
#include "WindowObjects.h"
#include "os2.h"

using quillpad::Ini;
using quillpad::Settings;

namespace {

constexpr char kStatusClassTemplate[] = " StatWindow";

struct MessageState {
    char shown[64] = {};    // what the message field shows
    char last[64] = {};     // what a message or hint showed last
    bool waiting = false;   // timer 12 runs for it
    bool clearable = true;  // the next tick (or editing key) clears it
    bool highlight = false;
};

std::mutex messageLock;  // guards messages[]
MessageState messages[12];

LONG StatusColor(size_t offset, LONG fallback) {
    LONG rgb = 0;
    std::memcpy(&rgb, Ini().presParams + offset, sizeof rgb);
    return rgb > 0 ? rgb : fallback;
}

MRESULT EXPENTRY StatusWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Main* main = MainObject();
    if (main && !main->Closed) return ToClientObject(main, hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void Invalidate(MainWindow* main) {
    if (main && main->StatusWnd && main->StatusWnd->hWndClient)
        WinInvalidateRect(main->StatusWnd->hWndClient, nullptr, FALSE);
}

std::string PositionText(MainWindow* main) {
    EditParts p = PartsOf(EditWindowAt(main, main->EWnd));
    if (!p.cur || !p.buf) return {};
    char text[64];
    if (p.cur->Hexedit) std::snprintf(text, sizeof text, "%08lX", (unsigned long)p.cur->CursorOffset);
    else std::snprintf(text, sizeof text, "%ld:%ld", (long)p.cur->CursorLine, (long)p.cur->CursorColumn);
    return std::string(text) + (p.buf->Modified ? " *" : "");
}

}  // namespace

BOOL CreateStatusFrame(StatusWindow* status, HWND parentFrame) {
    if (CreateBarFrame(status, status->MainWnd, kStatusClassTemplate, StatusWndProc, parentFrame, kFrameIdStatus) !=
        BarFrame::Made)
        return FALSE;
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
    switch (msg) {
    case WM_PAINT: {
        RECTL all;
        WinQueryWindowRect(hwnd, &all);
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        if (!hps) return 0;
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        const LONG back = StatusColor(236, 0xCCD8FF), fore = StatusColor(232, 0);
        WinFillRect(hps, &all, back);
        if (main && PaintAllowed) {
            RECTL pos{2, 3, 110, all.yTop - 4};
            WinDrawBorder(hps, &pos, 1, 1, 0x808080, 0xFFFFFF, DB_STANDARD);
            std::string where = PositionText(main);
            WinDrawText(hps, -1, where.c_str(), &pos, fore, back, DT_CENTER | DT_VCENTER);
            char text[64];
            bool highlight;
            {
                std::lock_guard lock(messageLock);
                std::memcpy(text, messages[MainWnd].shown, sizeof text);
                highlight = messages[MainWnd].highlight;
            }
            RECTL field{114, 3, all.xRight - 2, all.yTop - 4};
            WinDrawBorder(hps, &field, 1, 1, 0x808080, 0xFFFFFF, DB_STANDARD);
            RECTL inner{field.xLeft + 4, field.yBottom, field.xRight - 4, field.yTop};
            WinDrawText(hps, -1, text, &inner, highlight ? 0xC00000 : fore, back, DT_LEFT | DT_VCENTER);
        }
        WinEndPaint(hps);
        return 0;
    }
    case WM_BUTTON2DOWN:
        if (main && WinQueryFocus(HWND_DESKTOP) != main->hWndFrame) {
            WinSetFocus(HWND_DESKTOP, main->hWndFrame);
            StatusMessage(main, "Focus set to main window.", 0, 1, 0, 0);
        }
        return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void StatusMessage(MainWindow* main, const std::string& text, LONG highlight, LONG time, LONG clearable, LONG beep) {
    if (!main || text.empty() || main->MainWnd > kCollectorSlot) return;
    const Main* m = MainObject();
    if (m && m->MultiFileStart) return;
    {
        std::lock_guard lock(messageLock);
        MessageState& s = messages[main->MainWnd];
        std::snprintf(s.shown, sizeof s.shown, "%s", text.c_str());
        std::memcpy(s.last, s.shown, sizeof s.last);
        s.highlight = highlight || !clearable;
        s.clearable = clearable != 0;
        s.waiting = time > 0;
    }
    if (beep && !Settings().NoBeeps) {
        if (Settings().SystemSounds) WinAlarm(HWND_DESKTOP, WA_WARNING);
        else DosBeep(100, 50);
    }
    const LONG seconds = std::max<LONG>(1, Settings().MsgTimeout);
    if (time > 0 && main->hWndClient) {
        // A message that is not clearable stays one period longer.
        LONG periods = time + (clearable ? 0 : 1);
        WinStartTimer(0, main->hWndClient, kStatusTimer, ULONG(periods * seconds * 1000));
    }
    Invalidate(main);
}

void StatusHint(MainWindow* main, const std::string& text, LONG highlight) {
    const Main* m = MainObject();
    if (!main || text.empty() || main->MainWnd > kCollectorSlot || (m && m->Closing)) return;
    StatusMessage(main, text, highlight, 1, 1, 0);
}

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
        clear = s.waiting;
        s.clearable = true;
    }
    if (clear) {
        WinStopTimer(0, main->hWndClient, kStatusTimer);
        ClearStatusMessage(main, 1);
    }
}

void UpdateStatusFields(MainWindow* main) { Invalidate(main); }
void UpdateStatusPosition(MainWindow* main) { Invalidate(main); }
void PaintStatusWindow(StatusWindow* status, BOOL) {
    if (status && status->hWndClient) WinInvalidateRect(status->hWndClient, nullptr, FALSE);
}
void PlaceStatusWindow(StatusWindow*) {}
