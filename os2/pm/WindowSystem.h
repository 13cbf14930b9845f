// The window system's state: classes, windows, message queues and the
// desktop. One lock (TreeLock) guards the window tree, the classes and every
// window's fields; each queue has its own mutex for its message lists.
// Lock order: tree lock before a queue's mutex. No lock is held while a
// window procedure runs.
#pragma once
#include "os2/pm/Region.h"
#include "os2/pmwin.h"
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace os2::pm {

using Clock = std::chrono::steady_clock;
class MessageQueue;

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG cbWindowData = 0;
};

// A message sent to a window of another thread, waiting for its answer.
struct SentMessage {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr, mp2 = nullptr;
    MRESULT result = nullptr;
    std::atomic<bool> done{false};        // set by the receiving thread
    std::shared_ptr<MessageQueue> replyTo;  // woken when done
};

struct Timer {
    HWND hwnd;
    ULONG id;
    ULONG interval;
    Clock::time_point due;
};

// A thread's message queue. Posted and sent lists are guarded by `mutex`;
// `needPaint` and `timers` by the tree lock.
class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
public:
    HMQ hmq = 0;
    HAB hab = 0;
    std::thread::id thread;
    TID tid = 0;
    ULONG codepage = 850;

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<QMSG> posted;                          // posted and input messages
    std::deque<std::shared_ptr<SentMessage>> sent;    // from other threads
    bool waiting = false;                             // owner sleeps in WinGetMsg/WinWaitMsg
    bool woken = false;                               // a Wake() since the owner last looked

    std::set<HWND> needPaint;   // tree lock
    std::vector<Timer> timers;  // tree lock
    int sendDepth = 0;          // owner thread only: nesting of procedures run for senders
    QMSG lastMsg{};             // owner thread only
    std::vector<PFN> inputHooks;            // tree lock
    std::vector<PFN> journalPlaybackHooks;  // tree lock
    std::vector<PFN> msgFilterHooks;        // tree lock
    std::vector<PFN> helpHooks;             // tree lock
    HACCEL accel = 0;                        // the queue's accelerator table
    int menuMode = 0;                        // owner thread only: a menu loop runs, keys are the menu's

    // Wakes the owner from WinGetMsg or from a semaphore wait.
    void Wake();
};

struct Window {
    HWND hwnd = 0;
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children;  // z-order: [0] is the top
    std::shared_ptr<WindowClass> cls;
    PFNWP proc = nullptr;
    ULONG style = 0;
    USHORT id = 0;
    std::string text;
    LONG x = 0, y = 0, cx = 0, cy = 0;  // relative to the parent
    std::vector<uint8_t> words;
    std::map<LONG, void*> pointerWords;  // full-width pointers kept beside the 32-bit words
    std::shared_ptr<MessageQueue> queue;
    Region update;  // window coordinates
    SWP restore{};  // position to come back to from minimized/maximized
    bool hasRestore = false;
    SHORT xMinimize = 0, yMinimize = 0;
    std::map<ULONG, std::vector<uint8_t>> presParams;
    bool destroying = false;
    bool created = false;  // WM_CREATE answered
};

// The global state. Access only under TreeLock().
struct WindowSystem {
    std::recursive_mutex mutex;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;  // change through AddWindow / RemoveWindow
    // Handles come one after another, so the low bits of a handle pick a
    // slot of its own: a window looked up again (every child of a dialog on
    // every WinWindowFromID) is found without hashing. A slot holds a live
    // window or nothing.
    struct FoundSlot {
        HWND hwnd = 0;
        Window* window = nullptr;
    };
    std::array<FoundSlot, 1024> found{};
    std::unordered_map<std::string, std::shared_ptr<WindowClass>> classes;
    std::unordered_map<HMQ, std::shared_ptr<MessageQueue>> queues;
    HWND nextHwnd = 0x80000010u;
    HMQ nextHmq = 0x10;
    HWND active = 0;      // the active frame (top-level)
    HWND focus = 0;
    HWND capture = 0;
    HWND lockedUpdate = 0;
    HWND sysModal = 0;    // while set, input reaches only this window and its descendants
    int initCount = 0;
};

WindowSystem& Ws();
using TreeGuard = std::lock_guard<std::recursive_mutex>;
inline std::recursive_mutex& TreeLock() { return Ws().mutex; }

// Lookups under the tree lock; null for a bad handle.
Window* FindWindow(HWND hwnd);
// Entering and leaving the window table (tree lock).
void AddWindow(HWND hwnd, std::shared_ptr<Window> window);
void RemoveWindow(HWND hwnd);
std::shared_ptr<Window> FindWindowShared(HWND hwnd);
// The queue of the calling thread, or null.
std::shared_ptr<MessageQueue> CurrentQueue();
void SetCurrentQueue(std::shared_ptr<MessageQueue> queue);
HAB CurrentHab();

// Error of the calling thread's anchor block (WinGetLastError).
void SetError(ULONG pmerr, USHORT severity = SEVERITY_ERROR);
void ClearError();

// Rectangles and visibility (tree lock held).
RECTL WindowRectOnDesktop(const Window* w);  // PM desktop coordinates
POINTL WindowOriginOnDesktop(const Window* w);
bool IsDescendantOfDesktop(const Window* w);
bool IsShowing(const Window* w);
// Keys typed by the user carry this mark in QMSG.reserved until they are
// read: a key typed ahead goes to the window that has the focus when it is
// read (after a Tab or mnemonic before it moved the focus), not when typed.
constexpr ULONG kKeyboardInputMark = 0x4b455953;
// The window keys go to now: the focus window, else the active frame (tree lock held).
HWND CurrentKeyTarget();
// Where input may go while a system-modal window is set: the window itself
// or one of its descendants (tree lock held). True when none is set.
bool InputAllowedTo(HWND hwnd);
// A static group box: it frames siblings without hiding them.
bool IsGroupBox(const Window* w);
// Where a window may draw now: desktop coordinates, children clipped.
Region VisibleRegion(const Window* w);
// Adds a desktop area to the update regions of the windows that show it
// (and repaints the bare desktop there at once).
void InvalidateDesktopArea(const RECTL& rect);
// Adds an area (window coordinates) of one window to its update region.
void InvalidateWindowArea(Window* w, const RECTL& rect, bool includeChildren);
// Paints the desktop background where no window covers it.
void PaintDesktopBackground(const Region& desktopArea);

// Calls a window's procedure on the calling thread (no lock held).
MRESULT CallWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Runs the messages other threads sent to the calling thread's windows.
void ServeSentMessages(MessageQueue& q);
// Posts an input message to the queue of its window (tree lock not held);
// false when the window has none.
bool PostInput(const QMSG& m);
// A queue ends: the windows it owns are destroyed.
void DestroyWindowsOfQueue(MessageQueue& q);
// Moves a child to its place in its parent's z-order: behind `behind`, or
// first or last for HWND_TOP and HWND_BOTTOM (tree lock held).
void ZOrderChild(Window* parent, HWND child, HWND behind);

// Installs the predefined classes (frame, title bar, scroll bar, ...).
void RegisterSystemClasses();
// Puts a predefined class in the class table (the caller holds the tree lock).
void AddClass(const char* name, PFNWP proc, ULONG style, ULONG bytes);
ULONG SysValue(LONG index);
void SetSysValueInternal(LONG index, LONG value);
ULONG SysColorRgb(LONG sysclr);
ULONG Now();  // milliseconds since start, for QMSG.time

}  // namespace os2::pm
