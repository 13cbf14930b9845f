// WinCreateCursor, WinShowCursor, WinDestroyCursor, WinQueryCursorInfo.
#include "os2/pm/Cursor.h"
#include "os2/internal/Display.h"

namespace os2::pm {

namespace {
// The cursor is on the desktop only while it exists, its show level is above zero, the blink phase
// is on and no painting is under way. Draw tests all of these, so the other functions change one
// condition and then call Draw or Erase. Inverting the same pixels twice restores them, which is
// why the rectangle last drawn is remembered along with whether it is drawn now.
struct TextCursor {
    CURSORINFO info{};
    bool exists = false;
    int showLevel = 0;  // shown when > 0
    bool blinkOn = true;
    bool drawn = false;
    RECTL drawnRect{0, 0, 0, 0};
    int paintDepth = 0;
};
TextCursor cursor;  // tree lock
}  // namespace

static void Invert(const RECTL& r) {
    Surface& s = CurrentDisplay().Desktop();
    std::lock_guard pixels(DesktopPixelsLock());
    RECTL c = Intersect(r, RECTL{0, 0, s.width, s.height});
    for (LONG y = c.yBottom; y < c.yTop; ++y) {
        // Window coordinates count up from the bottom while pixel rows are stored from the top:
        // with a height of 480, y = 0 is row 479. The XOR leaves the top byte of each pixel alone.
        uint32_t* row = &s.pixels[size_t(s.height - 1 - y) * s.width];
        for (LONG x = c.xLeft; x < c.xRight; ++x) row[x] ^= 0x00FFFFFFu;
    }
    if (!RectEmpty(c)) CurrentDisplay().MarkDirty(c);
}

static void Erase() {
    if (!cursor.drawn) return;
    Invert(cursor.drawnRect);
    cursor.drawn = false;
}

static void Draw() {
    if (cursor.drawn || !cursor.exists || cursor.showLevel <= 0 || !cursor.blinkOn || cursor.paintDepth > 0) return;
    Window* w = FindWindow(cursor.info.hwnd);
    if (!w) return;
    POINTL o = WindowOriginOnDesktop(w);
    // A width or height of 0 stands for the system's border thickness.
    LONG cx = cursor.info.cx ? cursor.info.cx : LONG(SysValue(SV_CXBORDER));
    LONG cy = cursor.info.cy ? cursor.info.cy : LONG(SysValue(SV_CYBORDER));
    RECTL r{cursor.info.x, cursor.info.y, cursor.info.x + cx, cursor.info.y + cy};
    // The clip rectangle is in window coordinates, so it is applied before the move to desktop
    // coordinates.
    r = Intersect(r, cursor.info.rclClip);
    Region vis = VisibleRegion(w);
    vis.Intersect(Offset(r, o.x, o.y));
    if (vis.Empty()) return;
    // Erase has to invert exactly this rectangle, even if the window has moved or been covered
    // since.
    cursor.drawnRect = vis.Bounds();
    Invert(cursor.drawnRect);
    cursor.drawn = true;
}

void HideCursorIn(const RECTL& area) {
    // The depth rises even when the cursor lies outside the area, so each call needs its own
    // ShowCursorAgain; until the last one Draw refuses to work.
    ++cursor.paintDepth;
    if (cursor.drawn && !RectEmpty(Intersect(area, cursor.drawnRect))) Erase();
}

void ShowCursorAgain() {
    if (cursor.paintDepth > 0) --cursor.paintDepth;
    if (cursor.paintDepth == 0) Draw();
}

void BlinkCursor() {
    if (!cursor.exists) return;
    // The phase flips even while the cursor is hidden or painting is under way; Draw then leaves
    // the desktop alone.
    cursor.blinkOn = !cursor.blinkOn;
    if (cursor.blinkOn) Draw();
    else Erase();
}

void DestroyCursorOf(HWND hwnd) {
    TreeGuard g(TreeLock());
    // WinDestroyCursor takes the tree lock again, so this relies on the lock being recursive.
    if (cursor.exists && cursor.info.hwnd == hwnd) WinDestroyCursor(hwnd);
}

}  // namespace os2::pm

using namespace os2::pm;

BOOL APIENTRY WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL prclClip) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) { SetError(PMERR_INVALID_HWND); return FALSE; }
    // Draw does nothing while the cursor counts as drawn, so the old image must go before the
    // position changes.
    Erase();
    // For the window that already has the cursor this is a plain move: size, clip, show level and
    // timer stay. For another window the flag is not enough, and a full creation follows.
    if ((fs & CURSOR_SETPOS) && cursor.exists && cursor.info.hwnd == hwnd) {
        cursor.info.x = x;
        cursor.info.y = y;
        cursor.blinkOn = true;
        Draw();
        return TRUE;
    }
    bool sameWindow = cursor.exists && cursor.info.hwnd == hwnd;
    if (cursor.exists && !sameWindow) WinStopTimer(0, cursor.info.hwnd, TID_CURSOR);
    cursor.info = CURSORINFO{hwnd, x, y, cx, cy, fs, prclClip ? *prclClip : RECTL{0, 0, w->cx, w->cy}};
    // A cursor new to its window starts hidden until WinShowCursor; recreating it in the same
    // window keeps the level.
    if (!sameWindow) cursor.showLevel = 0;
    cursor.exists = true;
    cursor.blinkOn = true;
    WinStartTimer(0, hwnd, TID_CURSOR, SysValue(SV_CURSORRATE));
    Draw();
    return TRUE;
}

BOOL APIENTRY WinShowCursor(HWND hwnd, BOOL fShow) {
    TreeGuard g(TreeLock());
    if (!cursor.exists || cursor.info.hwnd != hwnd) return FALSE;
    // Calls add up: from level 0, two hides give -2, and it takes three shows to make the cursor
    // visible.
    cursor.showLevel += fShow ? 1 : -1;
    if (cursor.showLevel > 0) Draw();
    else Erase();
    return TRUE;
}

BOOL APIENTRY WinDestroyCursor(HWND hwnd) {
    TreeGuard g(TreeLock());
    if (!cursor.exists || cursor.info.hwnd != hwnd) return FALSE;
    Erase();
    cursor.exists = false;
    cursor.showLevel = 0;
    WinStopTimer(0, hwnd, TID_CURSOR);
    return TRUE;
}

BOOL APIENTRY WinQueryCursorInfo(HWND, PCURSORINFO pci) {
    TreeGuard g(TreeLock());
    if (!cursor.exists || !pci) return FALSE;
    *pci = cursor.info;
    return TRUE;
}
