// The input hook of the bubble help and the hit test that picks the help
// entry under the pointer.
#include "shared/BubbleHelp.h"
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "tarncore/BlockRefs.h"

namespace tw {
namespace {

// Moves over this same window are dropped early in TWHookInput; 0 makes the next move count as a
// new window.
HWND lastSeen = 0;  // main thread only: the window the pointer was last seen over

bool Inside(const SWP& s, POINTL p) { return p.x >= s.x && p.x <= s.x + s.cx && p.y >= s.y && p.y <= s.y + s.cy; }

}  // namespace

bool EitherPaneBusy() {
    DirWndData* pane = ActivePane();
    if (!pane) return false;
    if (pane->usBusy) return true;
    DirWndData* other = OtherPane(pane);
    return other && other->usBusy;
}

USHORT BubbleHitTest(HWND parent, POINTL point) {
    const BubbleEntry* table = BubbleTable();
    WndData* wnd = Wnd();
    point.x += 1;
    for (int i = 0; table[i].id; ++i) {
        HWND control = WinWindowFromID(parent, table[i].id);
        // Controls the parent lacks are skipped, so one table serves several parents; the first
        // listed control that contains the point decides.
        if (!control) continue;
        SWP s;
        if (!WinQueryWindowPos(control, &s) || !Inside(s, point)) continue;
        // Splits on the shifted x: with s.x 100 and cx 200, a point at 198 becomes 199 and is
        // left, one at 199 becomes 200 and is right.
        bool left = point.x < s.x + s.cx / 2;
        switch (table[i].id) {
        case 1026: return left ? 1026 : table[i + 1].id;
        // 1036 and 1040 are neighbours in the table, so on either control the left half answers
        // 1040 and the right half 1036.
        case 1036: return left ? table[i + 1].id : 1036;
        case 1040: return left ? 1040 : (i > 0 ? table[i - 1].id : 1040);
        case 32771:
            if (!wnd) continue;
            if (parent == wnd->hwndBubble3 || parent == wnd->hwndBubble4) return 32771;
            if (parent == wnd->hwndBubble2) return table[i + 1].id;
            if (parent == wnd->hwndBubble1) return table[i + 2].id;
            continue;  // the client of another window has no entry
        default: return table[i].id;
        }
    }
    return 0;
}

void BubbleCheckPointer(HWND window, HWND parent, POINTL desktopPoint) {
    BblData* bbl = Bbl();
    AppData* app = App();
    if (!bbl || !app) return;
    POINTL p = desktopPoint;
    WinMapWindowPoints(HWND_DESKTOP, parent, &p, 1);
    USHORT id = window != bbl->hwndTarget ? BubbleHitTest(parent, p) : 0;
    if (id && !bbl->fSuppressed && app->fBubbleOn) {
        // 32771 does not fit a SHORT and is stored as -32765; readers cast it back to USHORT.
        bbl->sCtlId = SHORT(id);
        bbl->hwndTarget = window;
        WinPostMsg(bbl->hwndBubble, kBubbleResting, MPFROMSHORT(id), MPFROMHWND(window));
    } else {
        HideBubble(false);
    }
}

}  // namespace tw

using namespace tw;

extern "C" BOOL APIENTRY TWHookInput(HAB hab, PQMSG qmsg, ULONG) {
    AppData* app = App();
    BblData* bbl = Bbl();
    WndData* wnd = Wnd();
    if (!app || !bbl || !wnd || !qmsg || hab != app->hab) return FALSE;
    switch (qmsg->msg) {
    case WM_MOUSEMOVE:
        if (qmsg->hwnd == lastSeen || bbl->fSuppressed || qmsg->hwnd == bbl->hwndTarget) break;
        // Leaves lastSeen alone, so the next move over the same window tries again once the hold
        // or the busy pane is over.
        if (bbl->fHeld || EitherPaneBusy()) break;
        BubbleCheckPointer(qmsg->hwnd, WinQueryWindow(qmsg->hwnd, QW_PARENT), qmsg->ptl);
        lastSeen = qmsg->hwnd;
        break;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN: WinPostMsg(bbl->hwndBubble, kBubbleButtonDown, nullptr, nullptr); break;
    case WM_BUTTON1UP:
    case WM_BUTTON2UP: WinPostMsg(bbl->hwndBubble, kBubbleButtonUp, nullptr, nullptr); break;
    }
    // The pointer came back to the main frame itself (off every control).
    if (lastSeen == wnd->hwndFrame && bbl->fJustShown) {
        // Clearing all three fields lets the next control, even the one just left, ask for a
        // bubble again, after the full delay.
        bbl->fJustShown = 0;
        HideBubble(true);
        lastSeen = 0;
        bbl->hwndTarget = 0;
    }
    // FALSE passes the message on; the hook only watches.
    return FALSE;
}
