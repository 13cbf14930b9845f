// The window test kit.
#include "os2/pm/testkit/PmTestKit.h"
#include "os2/internal/Display.h"
#include "os2/internal/PmInput.h"
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace os2::pmtest {

namespace {
constexpr ULONG kRunJob = WM_USER + 0x7ff0;

// Runs on the thread that created the runner window, which is how a job gets onto the PM thread.
// Other messages take the default path.
MRESULT EXPENTRY RunnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == kRunJob) {
        (*static_cast<std::function<void()>*>(mp1))();
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length. "é" is C3 A9: C3 >> 5 is 6, so two bytes, and
        // (0x03 << 6) | 0x29 gives U+00E9.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        char32_t u = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // The bound check stops at the end of the text when the last sequence is cut short.
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) u = (u << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out += u;
        i += size_t(n);
    }
    return out;
}
}  // namespace

void UseHeadlessDisplay() { setenv("TW_DISPLAY", "headless", 1); }

PmThread::PmThread() : PmThread(true) {}

PmThread::PmThread(bool headless) {
    // The variable has to be set before the thread starts, since its window calls come after the
    // display is chosen.
    if (headless) UseHeadlessDisplay();
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    thread_ = std::thread([&, this] {
        // The queue and the runner window are created on this thread, so that messages sent to the
        // runner are handled by the loop below.
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "TwTestRunner", RunnerProc, 0, 0);
        HWND runner = WinCreateWindow(HWND_OBJECT, "TwTestRunner", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        {
            std::lock_guard lock(m);
            // The handles are stored before ready is set, under the lock the constructor waits
            // with, so hab(), hmq() and RunJob have them once construction ends.
            hab_ = hab;
            hmq_ = hmq;
            runner_ = runner;
            ready = true;
        }
        cv.notify_all();
        QMSG q;
        while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
        WinDestroyWindow(runner);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return ready; });
}

PmThread::~PmThread() {
    // WM_QUIT makes WinGetMsg return false, which ends the loop and lets the thread take down its
    // window and queue. The destructor then waits for it, so it must not run on the PM thread
    // itself.
    WinPostQueueMsg(hmq_, WM_QUIT, MPVOID, MPVOID);
    thread_.join();
}

// Passes only the address of the job. WinSendMsg returns after the runner has handled the message,
// so the job and the result it writes, both locals of Run, outlive the call.
void PmThread::RunJob(std::function<void()>& job) { WinSendMsg(runner_, kRunJob, MPFROMP(&job), MPVOID); }

bool WaitIdle(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    int calm = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (os2::pm::AllQueuesIdle()) {
            // A single idle look may fall between two pieces of work, so three in a row are
            // required, about a millisecond apart; a busy look starts the count again. With a zero
            // timeout no look is taken and the answer is false.
            if (++calm >= 3) return true;
        } else {
            calm = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last check after the deadline catches a condition met during the final sleep, and means
    // pred runs at least once even with a zero timeout. It runs on the calling thread.
    return pred();
}

void TypeText(const std::string& utf8) { os2::pm::InjectText(Decode(utf8)); }

// Called once with down true and once with down false around a key, so the modifiers are held for
// both its press and its release.
static void Modifiers(bool shift, bool ctrl, bool alt, bool down) {
    if (shift) os2::pm::InjectKey(VK_SHIFT, 0, 0x2a, down);
    if (ctrl) os2::pm::InjectKey(VK_CTRL, 0, 0x1d, down);
    if (alt) os2::pm::InjectKey(VK_ALT, 0, 0x38, down);
}

void PressKey(USHORT vkey, bool shift, bool ctrl, bool alt) {
    Modifiers(shift, ctrl, alt, true);
    // Space is the one virtual key here that also carries a character; the others send character
    // 0.
    os2::pm::InjectKey(vkey, vkey == VK_SPACE ? ' ' : 0, 0, true);
    os2::pm::InjectKey(vkey, vkey == VK_SPACE ? ' ' : 0, 0, false);
    Modifiers(shift, ctrl, alt, false);
}

void PressChar(char ch, bool shift, bool ctrl, bool alt) {
    Modifiers(shift, ctrl, alt, true);
    // The opposite of PressKey: no virtual key, just the character. The UCHAR cast keeps codes
    // above 0x7F from being sign-extended.
    os2::pm::InjectKey(0, UCHAR(ch), 0, true);
    os2::pm::InjectKey(0, UCHAR(ch), 0, false);
    Modifiers(shift, ctrl, alt, false);
}

void MoveMouse(LONG x, LONG y) { os2::pm::InjectMouseMove(x, y); }

void Click(LONG x, LONG y, int button) {
    // The move comes first so that the button events happen at the new position.
    os2::pm::InjectMouseMove(x, y);
    os2::pm::InjectMouseButton(button, true);
    os2::pm::InjectMouseButton(button, false);
}

void ClickWindow(HWND hwnd, LONG x, LONG y, int button) {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    Click(p.x, p.y, button);
}

ULONG Pixel(LONG x, LONG y) {
    Surface& s = CurrentDisplay().Desktop();
    std::lock_guard pixels(DesktopPixelsLock());
    // Points off the desktop give 0xFFFFFFFF, which no real pixel can equal because those are
    // masked to 24 bits.
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0xFFFFFFFFu;
    // PM counts rows from the bottom, the surface from the top: on a desktop 480 high, y 0 reads
    // row 479.
    return s.At(x, s.height - 1 - y) & 0xFFFFFF;
}

ULONG WindowPixel(HWND hwnd, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return Pixel(p.x, p.y);
}

bool Screenshot(const std::string& path, HWND hwnd) {
    if (!hwnd) return WriteSurfacePng(CurrentDisplay().Desktop(), path);
    SWP swp = WindowPos(hwnd);
    POINTL p{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    // The window's origin is mapped to the desktop and its size added: a window at (100,50) of 200
    // by 80 gives the rectangle 100, 50, 300, 130.
    RECTL r{p.x, p.y, p.x + swp.cx, p.y + swp.cy};
    return WriteSurfacePng(CurrentDisplay().Desktop(), path, &r);
}

MRESULT EXPENTRY RedWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL r;
    // The begin and end calls validate the update region; without them WM_PAINT would keep coming
    // and WaitIdle would not see the queue settle.
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    WinFillRect(hps, &r, CLR_RED);
    WinEndPaint(hps);
    return nullptr;
}

SWP WindowPos(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

std::string WindowText(HWND hwnd) {
    // Longer titles are cut to 1023 characters.
    char buf[1024] = {};
    WinQueryWindowText(hwnd, sizeof(buf), buf);
    return buf;
}

std::vector<std::string> MenuTexts(HWND menu) {
    std::vector<std::string> out;
    SHORT n = SHORT(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)));
    for (SHORT k = 0; k < n; ++k) {
        // Items are queried by identifier, not position, so each position is translated first.
        USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(k), MPVOID));
        char text[128] = {};
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
        std::string t = text;
        // Drops the accelerator text: "Close\tAlt+F4" becomes "Close". Without a tab, find returns
        // npos and the whole text is kept.
        out.push_back(t.substr(0, t.find('\t')));
    }
    return out;
}

std::vector<std::string> SystemMenuTexts(HWND frame) {
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    // The system menu is itself a menu whose first item opens the pull-down, so the texts are read
    // from that item's submenu.
    USHORT first = SHORT1FROMMR(WinSendMsg(sys, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), MPVOID));
    MENUITEM mi{};
    WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(first, FALSE), MPFROMP(&mi));
    return mi.hwndSubMenu ? MenuTexts(mi.hwndSubMenu) : std::vector<std::string>{};
}

}  // namespace os2::pmtest
