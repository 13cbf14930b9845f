// A GoogleTest kit for window tests: a PM thread that owns the windows,
// input as a user gives it, waiting until every queue is idle, and reading
// window state, pixels and screenshots of the headless desktop.
//
//   os2::pmtest::PmThread pm;                   // headless display, own thread and queue
//   HWND frame = pm.Run([] { return WinCreateStdWindow(...); });
//   os2::pmtest::TypeText("héllo");
//   ASSERT_TRUE(os2::pmtest::WaitIdle());
//   EXPECT_EQ(os2::pmtest::Pixel(10, 10), 0xFFFFFFu);
#pragma once
#include "os2.h"
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace os2::pmtest {

// Chooses the headless display for this process (call before any window
// call; PmThread does it).
void UseHeadlessDisplay();

// A thread with an anchor block and a message queue running WinGetMsg/
// WinDispatchMsg until it is destroyed. Run() executes code on it.
class PmThread {
public:
    PmThread();
    // With headless false the process keeps the display its environment
    // chooses (TW_DISPLAY, DISPLAY): the SDL one under a real X server.
    explicit PmThread(bool headless);
    ~PmThread();
    PmThread(const PmThread&) = delete;
    PmThread& operator=(const PmThread&) = delete;

    // Runs f on the PM thread and returns its result.
    template <class F>
    auto Run(F f) -> decltype(f()) {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            std::function<void()> job = f;
            RunJob(job);
        } else {
            R result{};
            std::function<void()> job = [&] { result = f(); };
            RunJob(job);
            return result;
        }
    }
    HAB hab() const { return hab_; }
    HMQ hmq() const { return hmq_; }

private:
    void RunJob(std::function<void()>& job);
    std::thread thread_;
    HAB hab_ = 0;
    HMQ hmq_ = 0;
    HWND runner_ = 0;  // object window that runs jobs
};

// True once no queue has work left, for two looks in a row; false at the timeout.
bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Waits until pred() holds (checked between idle waits); false at the timeout.
bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Keyboard: text as typed characters (UTF-8), or one key with modifiers.
void TypeText(const std::string& utf8);
void PressKey(USHORT vkey, bool shift = false, bool ctrl = false, bool alt = false);
void PressChar(char ch, bool shift = false, bool ctrl = false, bool alt = false);
// Mouse at desktop coordinates (PM: y up) or at a point of a window.
void MoveMouse(LONG x, LONG y);
void Click(LONG x, LONG y, int button = 1);
void ClickWindow(HWND hwnd, LONG x, LONG y, int button = 1);
// The desktop pixel at a PM desktop point, or at a point of a window, as 0xRRGGBB.
ULONG Pixel(LONG x, LONG y);
ULONG WindowPixel(HWND hwnd, LONG x, LONG y);
// Writes the desktop (or one window's part of it) as PNG.
bool Screenshot(const std::string& path, HWND hwnd = NULLHANDLE);
// A window procedure that paints its window red (0xFF0000): a known colour
// for what lies beneath the windows a test looks at.
MRESULT EXPENTRY RedWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Window state.
SWP WindowPos(HWND hwnd);
std::string WindowText(HWND hwnd);
// The texts of a menu's items in order (up to a tab; separators empty),
// and those of a frame's system menu pull-down.
std::vector<std::string> MenuTexts(HWND menu);
std::vector<std::string> SystemMenuTexts(HWND frame);

}  // namespace os2::pmtest
