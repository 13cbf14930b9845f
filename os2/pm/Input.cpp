// Keyboard and mouse input: key state, WM_CHAR, mouse messages with clicks,
// double clicks, motion starts, chords, drags and context menus, capture,
// pointers and alarms.
#include "os2/pm/CodePageText.h"
#include "os2/pm/Focus.h"
#include "os2/pm/Hooks.h"
#include "os2/pm/Painting.h"
#include "os2/pm/SwitchList.h"
#include "os2/pm/WindowSystem.h"
#include "os2/codepage.h"
#include "os2/internal/Display.h"
#include "os2/internal/PmInput.h"
#include <cstdlib>
#include <cstring>

namespace os2::pm {

namespace {
// Turns raw keys, text and pointer events into PM messages and keeps the state behind them: which
// keys and buttons are down, where the pointer is, and what may still become a click, a drag or an
// accented letter. Key, text and mouse injections update that state under the tree lock, pick a
// target window and post after the guard has ended. Posting goes through PostOrHold, which keeps
// real input back while a journal playback runs; played button messages enter through
// PlayMouseInput and skip that wait. The rest are window calls on the same state and code page
// conversion.
std::mutex inputMutex;  // serialises injections so that their order holds
BYTE keyState[256] = {};  // tree lock; 0x80 down, 0x01 toggled
// Set by the first press of Alt and cleared when another key goes down, so an Alt released while
// this is still set was pressed by itself.
bool altAlone = false;
// The accent waiting for its base letter; the next character of InjectText takes it, whether or
// not the two combine.
char32_t pendingDead = 0;
POINTL pointer{0, 0};
struct ButtonState {
    bool down = false;
    bool motionStarted = false;
    POINTL downAt{0, 0};
    ULONG downTime = 0;
    ULONG lastClickTime = 0;
    bool lastClickCounts = false;  // the last press may start a double click
    POINTL lastClickAt{0, 0};
    // Window under the press; motion starts go there even when the pointer has since left it.
    HWND target = 0;
};
ButtonState buttons[4];
HPOINTER currentPointer = 0;

USHORT ShiftFlags() {
    USHORT fs = 0;
    if (keyState[VK_SHIFT] & 0x80) fs |= KC_SHIFT;
    if (keyState[VK_CTRL] & 0x80) fs |= KC_CTRL;
    if (keyState[VK_ALT] & 0x80) fs |= KC_ALT;
    return fs;
}

// A focus window shut out by a system-modal one gives way to that one; otherwise the focus comes
// first, then the active frame, and 0 means nobody takes keys.
HWND KeyTarget() {
    auto& ws = Ws();
    if (!InputAllowedTo(ws.focus)) return ws.sysModal;
    if (ws.focus && FindWindow(ws.focus)) return ws.focus;
    if (ws.active && FindWindow(ws.active)) return ws.active;
    return 0;
}

ULONG CodePageOf(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w && w->queue ? w->queue->codepage : 850;
}

// Real input that arrives while a journal playback runs waits until the
// playback has ended, in its order, as the system queue holds it.
std::mutex heldMutex;
std::vector<QMSG> held;        // heldMutex
std::atomic<bool> anyHeld{false};

void PostOrHold(const QMSG& m) {
    if (JournalPlaybackActive()) {
        std::lock_guard lock(heldMutex);
        held.push_back(m);
        anyHeld = true;
        return;
    }
    PostInput(m);
}

void PostChar(USHORT fs, UCHAR scan, USHORT ch, USHORT vkey) {
    QMSG m{};
    {
        TreeGuard g(TreeLock());
        m.hwnd = KeyTarget();
        m.ptl = pointer;
    }
    if (!m.hwnd) {
        // With no window active (every frame minimized) Ctrl+Esc still opens
        // the window list, the way back to them.
        bool windowListKey = vkey == VK_ESC && !(fs & KC_KEYUP) && (fs & (KC_CTRL | KC_ALT | KC_SHIFT)) == KC_CTRL;
        if (HWND host = windowListKey ? WindowListHost() : 0)
            WinPostMsg(host, WM_SYSCOMMAND, MPFROMSHORT(SC_TASKMANAGER), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return;
    }
    m.msg = WM_CHAR;
    m.mp1 = MPFROMSH2CH(fs, 1, scan);
    m.mp2 = MPFROM2SHORT(ch, vkey);
    m.time = Now();
    m.reserved = kKeyboardInputMark;  // the focus at the time it is read decides where it goes
    PostOrHold(m);
}

// Mouse messages go to the capture window, else to the window under the
// pointer; the position travels in that window's coordinates.
HWND MouseTarget(POINTL at, POINTL* local) {
    auto& ws = Ws();
    // A capture window gets the mouse without the desktop and modal checks below, which apply to
    // the window found under the pointer.
    HWND target = ws.capture && FindWindow(ws.capture) ? ws.capture : 0;
    if (!target) {
        POINTL p = at;
        target = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
        for (Window* w = FindWindow(target); w && (w->style & WS_DISABLED); w = FindWindow(w->parent)) target = 0;
        if (target == HWND_DESKTOP || !InputAllowedTo(target)) target = 0;
    }
    if (Window* w = FindWindow(target)) {
        POINTL o = WindowOriginOnDesktop(w);
        *local = POINTL{at.x - o.x, at.y - o.y};
    }
    return target;
}

// A played message goes at once; real input waits for a playback's end.
void PostMouse(HWND hwnd, ULONG msg, POINTL local, USHORT extra = 0, bool played = false, ULONG time = 0,
               POINTL at = pointer) {
    if (!hwnd) return;
    QMSG m{};
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = MPFROM2SHORT(SHORT(local.x), SHORT(local.y));
    m.mp2 = MPFROM2SHORT(msg == WM_CHAR ? 0 : HT_NORMAL, ShiftFlags() | extra);
    m.time = time ? time : Now();
    m.ptl = at;
    if (played) PostInput(m);
    else PostOrHold(m);
}

// The letters of from and to stand in matching places: acute with 'e' finds index 1 in from, and
// index 1 in to is U+00E9. Zero means that the pair does not combine.
char32_t Compose(char32_t dead, char32_t base) {
    struct Combo { char32_t dead; const char32_t* from; const char32_t* to; };
    static const Combo combos[] = {
        {U'\u00B4', U"aeiouyAEIOUY", U"\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD"},
        {U'`', U"aeiouAEIOU", U"\u00E0\u00E8\u00EC\u00F2\u00F9\u00C0\u00C8\u00CC\u00D2\u00D9"},
        {U'^', U"aeiouAEIOU", U"\u00E2\u00EA\u00EE\u00F4\u00FB\u00C2\u00CA\u00CE\u00D4\u00DB"},
        {U'\u00A8', U"aeiouyAEIOU", U"\u00E4\u00EB\u00EF\u00F6\u00FC\u00FF\u00C4\u00CB\u00CF\u00D6\u00DC"},
        {U'~', U"anoANO", U"\u00E3\u00F1\u00F5\u00C3\u00D1\u00D5"},
    };
    for (auto& c : combos) {
        if (c.dead != dead) continue;
        for (size_t i = 0; c.from[i]; ++i)
            if (c.from[i] == base) return c.to[i];
    }
    return 0;
}
}  // namespace

HWND CurrentKeyTarget() { return KeyTarget(); }

void InjectKey(USHORT vkey, USHORT ch, UCHAR scan, bool down) {
    std::lock_guard serial(inputMutex);
    USHORT fs = KC_SCANCODE;
    {
        TreeGuard g(TreeLock());
        // Keys without a virtual key share the upper half of the table by character: 'A' (0x41)
        // lands on 0xC1, clear of virtual keys below 0x80.
        BYTE& state = keyState[vkey ? vkey : 0x80 + (ch & 0x7f)];
        bool prevDown = state & 0x80;
        if (down) {
            // Lock keys flip on the first press; repeats while the key is held would otherwise
            // turn the lock on and off.
            if (!prevDown && (vkey == VK_CAPSLOCK || vkey == VK_NUMLOCK || vkey == VK_SCRLLOCK)) state ^= 0x01;
            state |= 0x80;
        } else {
            // Only the down bit goes; the toggle has to outlive the release.
            state &= ~0x80;
        }
        if (prevDown && down) fs |= KC_PREVDOWN;
        if (vkey == VK_ALT) {
            // Alt down then up gives KC_LONEKEY; Alt down, F4 down, Alt up does not.
            if (down && !prevDown) altAlone = true;
            if (!down && altAlone) fs |= KC_LONEKEY;
        } else if (down) {
            altAlone = false;
        }
        // On Shift's own release the table no longer shows it as down, so KC_SHIFT is added here.
        if (vkey == VK_SHIFT || vkey == VK_CTRL || vkey == VK_ALT) fs |= ShiftFlags() | (vkey == VK_SHIFT ? KC_SHIFT : 0);
        else fs |= ShiftFlags();
    }
    if (!down) fs |= KC_KEYUP;
    if (vkey) fs |= KC_VIRTUALKEY;
    if (ch) fs |= KC_CHAR;
    // Posted under inputMutex but outside the tree guard, so keys are posted in the order in which
    // they changed the table.
    PostChar(fs, scan, ch, vkey);
}

void InjectDeadKey(char32_t accent) {
    std::lock_guard serial(inputMutex);
    UCHAR b;
    {
        TreeGuard g(TreeLock());
        pendingDead = accent;
        b = UnicodeToCodePage(accent, CodePageOf(KeyTarget()));
    }
    PostChar(KC_DEADKEY | KC_CHAR | KC_SCANCODE, 0, b, 0);
}

void InjectText(const std::u32string& text) {
    for (char32_t c : text) {
        USHORT fs = KC_CHAR | KC_SCANCODE;
        UCHAR b;
        {
            std::lock_guard serial(inputMutex);
            TreeGuard g(TreeLock());
            // A dead key applies to one character. Acute then 'e' arrives as one U+00E9 marked
            // KC_COMPOSITE; acute then 'x' arrives as 'x' marked KC_INVALIDCOMP.
            if (pendingDead) {
                char32_t composed = Compose(pendingDead, c);
                if (composed) { c = composed; fs |= KC_COMPOSITE; }
                else fs |= KC_INVALIDCOMP;
                pendingDead = 0;
            }
            b = UnicodeToCodePage(c, CodePageOf(KeyTarget()));
            // Held Ctrl and Alt are left out, so the message carries plain text.
            fs |= ShiftFlags() & KC_SHIFT;
        }
        if (!b) { WinAlarm(HWND_DESKTOP, WA_WARNING); continue; }  // not in the code page
        USHORT vkey = c == U' ' ? VK_SPACE : 0;
        if (vkey) fs |= KC_VIRTUALKEY;
        PostChar(fs, 0, b, vkey);
        PostChar(USHORT(fs | KC_KEYUP), 0, b, vkey);
    }
}

void InjectMouseMove(LONG x, LONG y) {
    std::lock_guard serial(inputMutex);
    HWND target;
    POINTL local{};
    std::vector<std::pair<HWND, ULONG>> starts;
    {
        TreeGuard g(TreeLock());
        pointer = POINTL{x, y};
        target = MouseTarget(pointer, &local);
        for (int b = 1; b <= 3; ++b) {
            auto& s = buttons[b];
            if (!s.down || s.motionStarted) continue;
            // Either axis is enough. With a threshold of 5, a press at x 100 becomes a motion at
            // 95 or 105, and the flag keeps it from starting twice and from ending as a click.
            if (std::abs(x - s.downAt.x) >= LONG(SysValue(SV_CXMOTIONSTART)) || std::abs(y - s.downAt.y) >= LONG(SysValue(SV_CYMOTIONSTART))) {
                s.motionStarted = true;
                starts.emplace_back(s.target, ULONG(b));
            }
        }
    }
    PostMouse(target, WM_MOUSEMOVE, local);
    static const ULONG startMsg[4] = {0, WM_BUTTON1MOTIONSTART, WM_BUTTON2MOTIONSTART, WM_BUTTON3MOTIONSTART};
    for (auto [hwnd, b] : starts) {
        POINTL l{};
        {
            TreeGuard g(TreeLock());
            if (Window* w = FindWindow(hwnd)) {
                POINTL o = WindowOriginOnDesktop(w);
                // The motion is reported at the point of the press, not where the pointer is now,
                // so a drag picks up what was pressed.
                l = POINTL{buttons[b].downAt.x - o.x, buttons[b].downAt.y - o.y};
            }
        }
        PostMouse(hwnd, startMsg[b], l);
        if (b == 2) PostMouse(hwnd, WM_BEGINDRAG, l);
    }
}

namespace {

// A press or release of a button at a desktop point and time: the message
// (a double click when it follows a click closely), the click after a
// release without motion, the chord and button 2's context menu.
void MouseButton(int button, bool down, POINTL at, ULONG now, bool played) {
    if (button < 1 || button > 3) return;
    HWND target, activate = 0;
    POINTL local{};
    ULONG msg = 0;
    bool click = false, chord = false;
    {
        std::unique_lock<std::mutex> serial(inputMutex, std::defer_lock);
        if (!played) serial.lock();
        TreeGuard g(TreeLock());
        target = MouseTarget(at, &local);
        auto& s = buttons[button];
        static const ULONG downMsg[4] = {0, WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN};
        static const ULONG upMsg[4] = {0, WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP};
        static const ULONG dblMsg[4] = {0, WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK};
        if (down) {
            // Time and both distances are measured from the last press. The unsigned difference
            // stays right when the clock wraps: 5 minus 0xFFFFFFFB is 10.
            bool dbl = s.lastClickCounts && now - s.lastClickTime <= SysValue(SV_DBLCLKTIME) && std::abs(at.x - s.lastClickAt.x) <= LONG(SysValue(SV_CXDBLCLK)) &&
                       std::abs(at.y - s.lastClickAt.y) <= LONG(SysValue(SV_CYDBLCLK));
            msg = dbl ? dblMsg[button] : downMsg[button];
            s.lastClickTime = now;
            // A double click does not count as a first press, so a third quick press is a plain
            // button-down again.
            s.lastClickCounts = !dbl && target;  // a refused press starts no double click
            s.lastClickAt = at;
            s.down = true;
            s.motionStarted = false;
            s.downAt = at;
            s.target = target;
            // Read after s.down is set, so the later press of the two makes the chord, in either
            // order.
            chord = buttons[1].down && buttons[2].down;
            HWND frame = TopLevelOf(target);
            if (frame && frame != Ws().active) activate = frame;
        } else {
            msg = upMsg[button];
            // A release whose press was not seen, or which ended a motion, gives the up message
            // without a click.
            click = s.down && !s.motionStarted;
            s.down = false;
        }
        // Slots 1 to 3 are VK_BUTTON1 to VK_BUTTON3, so WinGetKeyState reports the buttons too.
        keyState[button] = down ? 0x80 : 0;
    }
    // Both guards above have ended here, and the frame is activated before the press is posted.
    if (activate) WinSetActiveWindow(HWND_DESKTOP, activate);
    std::unique_lock<std::mutex> serial(inputMutex, std::defer_lock);
    if (!played) serial.lock();
    PostMouse(target, msg, local, 0, played, now, at);
    if (chord) PostMouse(target, WM_CHORD, local, 0, played, now, at);
    static const ULONG clickMsg[4] = {0, WM_BUTTON1CLICK, WM_BUTTON2CLICK, WM_BUTTON3CLICK};
    if (click) {
        PostMouse(target, clickMsg[button], local, 0, played, now, at);
        if (button == 2) {
            // Built by hand because PostMouse would put a hit code and shift flags in mp2, where
            // this message says what caused it. The target test has to be repeated for the same
            // reason.
            QMSG m{};
            m.hwnd = target;
            m.msg = WM_CONTEXTMENU;
            m.mp1 = MPFROM2SHORT(SHORT(local.x), SHORT(local.y));
            m.mp2 = MPFROM2SHORT(FALSE, 0);  // from the mouse, not the keyboard
            m.time = now;
            m.ptl = at;
            if (target && played) PostInput(m);
            else if (target) PostOrHold(m);
        }
    }
}

}  // namespace

void InjectMouseButton(int button, bool down) {
    POINTL at;
    {
        TreeGuard g(TreeLock());
        at = pointer;
    }
    MouseButton(button, down, at, Now(), false);
}

bool PlayMouseInput(const QMSG& m) {
    int button = 0;
    bool down = false;
    switch (m.msg) {
    case WM_BUTTON1DOWN: button = 1, down = true; break;
    case WM_BUTTON2DOWN: button = 2, down = true; break;
    case WM_BUTTON3DOWN: button = 3, down = true; break;
    case WM_BUTTON1UP: button = 1; break;
    case WM_BUTTON2UP: button = 2; break;
    case WM_BUTTON3UP: button = 3; break;
    // A played double-click message is not listed and goes on as it stands; two quick played
    // presses become a double click in MouseButton.
    default: return false;
    }
    // A played button message names its point on the desktop in mp1.
    POINTL at{SHORT1FROMMP(m.mp1), SHORT2FROMMP(m.mp1)};
    MouseButton(button, down, at, m.time ? m.time : Now(), true);
    return true;
}

void ReleaseHeldInput() {
    if (!anyHeld || JournalPlaybackActive()) return;
    std::vector<QMSG> waiting;
    {
        std::lock_guard lock(heldMutex);
        // Swapped out so that posting happens without heldMutex; the vector keeps arrival order.
        waiting.swap(held);
        anyHeld = false;
    }
    for (const QMSG& m : waiting) PostInput(m);
}



void InjectClose() {
    HWND frame;
    {
        TreeGuard g(TreeLock());
        frame = Ws().active;
        if (!frame) {
            // With no active frame, the first visible child in the desktop's list is closed; with
            // none of these either, the queues are told to quit.
            Window* d = FindWindow(HWND_DESKTOP);
            for (HWND c : d->children)
                if (Window* w = FindWindow(c); w && (w->style & WS_VISIBLE)) { frame = c; break; }
        }
    }
    if (frame) WinPostMsg(frame, WM_CLOSE, MPVOID, MPVOID);
    else InjectQuit();
}

void InjectQuit() {
    std::vector<HMQ> queues;
    {
        TreeGuard g(TreeLock());
        for (auto& [hmq, q] : Ws().queues) queues.push_back(hmq);
    }
    for (HMQ hmq : queues) WinPostQueueMsg(hmq, WM_QUIT, MPVOID, MPVOID);
}

void DesktopResized(LONG cx, LONG cy) {
    if (cx <= 0 || cy <= 0) return;
    {
        TreeGuard g(TreeLock());
        Surface& s = CurrentDisplay().Desktop();
        if (s.width == cx && s.height == cy) return;
        {
            // The pixel lock is taken inside the tree lock and covers just the resize; code that
            // needs both has to keep this order to avoid a deadlock.
            std::lock_guard pixels(DesktopPixelsLock());
            s.Resize(cx, cy, 0xFF000000u | SysColorRgb(SYSCLR_BACKGROUND));
        }
        if (Window* d = FindWindow(HWND_DESKTOP)) { d->cx = cx; d->cy = cy; }
        RefreshPresentationSpaces();
        InvalidateDesktopArea(RECTL{0, 0, cx, cy});
    }
    WinBroadcastMsg(HWND_DESKTOP, WM_SYSVALUECHANGED, MPFROMLONG(SV_CXSCREEN), MPFROMLONG(SV_CYSCREEN), BMSG_POST | BMSG_FRAMEONLY);
}

}  // namespace os2::pm

using namespace os2::pm;

BOOL APIENTRY WinSetCapture(HWND, HWND hwnd) {
    TreeGuard g(TreeLock());
    if (hwnd && hwnd != HWND_DESKTOP && !FindWindow(hwnd)) { SetError(PMERR_INVALID_HWND); return FALSE; }
    Ws().capture = hwnd == HWND_DESKTOP ? 0 : hwnd;
    return TRUE;
}

HWND APIENTRY WinQueryCapture(HWND) {
    TreeGuard g(TreeLock());
    return Ws().capture;
}

LONG APIENTRY WinGetKeyState(HWND, LONG vkey) {
    if (vkey < 0 || vkey > 255) return 0;
    TreeGuard g(TreeLock());
    BYTE s = keyState[vkey];
    // Down is 0x8000 and toggled is 1, so Caps Lock held while on reads 0x8001.
    return ((s & 0x80) ? 0x8000 : 0) | (s & 0x01);
}

LONG APIENTRY WinGetPhysKeyState(HWND hwnd, LONG sc) { return WinGetKeyState(hwnd, sc); }

BOOL APIENTRY WinSetKeyboardStateTable(HWND, PBYTE table, BOOL fSet) {
    if (!table) return FALSE;
    TreeGuard g(TreeLock());
    if (fSet) std::memcpy(keyState, table, 256);
    else std::memcpy(table, keyState, 256);
    return TRUE;
}

BOOL APIENTRY WinQueryPointerPos(HWND, PPOINTL pptl) {
    if (!pptl) return FALSE;
    TreeGuard g(TreeLock());
    *pptl = pointer;
    return TRUE;
}

BOOL APIENTRY WinSetPointerPos(HWND, LONG x, LONG y) {
    // Takes the path of a real move, so windows get WM_MOUSEMOVE and a held button may start a
    // motion.
    InjectMouseMove(x, y);
    return TRUE;
}

BOOL APIENTRY WinAlarm(HWND, ULONG rgfType) {
    if (rgfType > WA_ERROR) return FALSE;
    os2::CurrentDisplay().Beep();
    return TRUE;
}

// System pointers are handles 0xF000 + SPTR_ value.
HPOINTER APIENTRY WinQuerySysPointer(HWND, LONG iptr, BOOL) {
    if (iptr < SPTR_ARROW || iptr > SPTR_CPTR) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0; }
    return HPOINTER(0xF000 + iptr);
}

BOOL APIENTRY WinSetPointer(HWND, HPOINTER hptr) {
    {
        TreeGuard g(TreeLock());
        // Programs often set the pointer on each mouse move; an unchanged one does not reach the
        // display.
        if (currentPointer == hptr) return TRUE;
        currentPointer = hptr;
    }
    // System handles give back their SPTR_ number, 0xF003 becoming 3; another nonzero handle shows
    // the arrow, and 0 passes 0.
    os2::CurrentDisplay().SetPointerShape(hptr >= 0xF000 && hptr <= 0xF000 + SPTR_CPTR ? long(hptr - 0xF000) : (hptr ? SPTR_ARROW : 0));
    return TRUE;
}

HPOINTER APIENTRY WinQueryPointer(HWND) {
    TreeGuard g(TreeLock());
    return currentPointer;
}

BOOL APIENTRY WinShowPointer(HWND, BOOL) { return TRUE; }

BOOL APIENTRY WinSetCp(HMQ hmq, ULONG codepage) {
    auto q = CurrentQueue();
    if (!q || (hmq && hmq != q->hmq && hmq != HMQ_CURRENT)) { SetError(PMERR_INVALID_HMQ); return FALSE; }
    if (codepage != 1208 && !os2::FindCodePageTable(codepage)) { SetError(PMERR_INVALID_SRC_CODEPAGE); return FALSE; }
    q->codepage = codepage;
    return TRUE;
}

ULONG APIENTRY WinQueryCp(HMQ) {
    auto q = CurrentQueue();
    return q ? q->codepage : 850;
}

// A byte that the target code page has no character for becomes 0xFF, as
// PM answers it (callers ask the user before they take it).
BOOL APIENTRY WinCpTranslateChar(HAB, ULONG cpSrc, UCHAR chSrc, ULONG cpDst) {
    if (chSrc == 0) return 0;
    char32_t u = CodePageToUnicode(chSrc, cpSrc);
    UCHAR b = u ? UnicodeToCodePage(u, cpDst) : 0;
    return b ? b : 0xFF;
}

ULONG APIENTRY WinCpTranslateString(HAB, ULONG cpSrc, PCSZ pszSrc, ULONG cpDst, ULONG cchDestMax, PSZ pchDest) {
    if (!pszSrc || !pchDest || !cchDestMax) return 0;
    ULONG i = 0;
    // One place is kept for the ending zero: with room for 4, "hello" becomes "hel" and 3 is
    // returned. A byte without a counterpart is copied as it is, where WinCpTranslateChar gives
    // 0xFF.
    for (; pszSrc[i] && i + 1 < cchDestMax; ++i) {
        UCHAR c = UCHAR(pszSrc[i]);
        char32_t u = CodePageToUnicode(c, cpSrc);
        UCHAR b = u ? UnicodeToCodePage(u, cpDst) : 0;
        pchDest[i] = char(b ? b : c);
    }
    pchDest[i] = 0;
    return i;
}

ULONG APIENTRY WinUpperChar(HAB, ULONG idcp, ULONG, ULONG c) {
    ULONG cp = idcp ? idcp : WinQueryCp(0);
    // The case change is made in Unicode, so it works for accented letters too: in code page 850,
    // 0x82 is U+00E9, becomes U+00C9 and returns as 0x90. U+00F7 is the division sign and has no
    // case; U+00FF has its capital far away at U+0178. A capital missing from the code page leaves
    // the character unchanged.
    char32_t u = CodePageToUnicode(UCHAR(c), cp);
    char32_t up = u;
    if (u >= U'a' && u <= U'z') up = u - 32;
    else if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) up = u - 32;
    else if (u == 0xFF) up = 0x178;
    UCHAR b = UnicodeToCodePage(up, cp);
    return b ? b : c;
}

ULONG APIENTRY WinUpper(HAB hab, ULONG idcp, ULONG idcc, PSZ psz) {
    if (!psz) return 0;
    ULONG n = 0;
    // Changed in place, byte for byte, so the string keeps its length.
    for (; psz[n]; ++n) psz[n] = char(WinUpperChar(hab, idcp, idcc, UCHAR(psz[n])));
    return n;
}
