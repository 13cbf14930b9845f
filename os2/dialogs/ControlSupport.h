// What the composite dialog controls share: their per-window records kept
// by handle under one lock, the WM_CONTROL notification to the owner,
// handing the window text on to the entry field inside them, and painting.
#pragma once
#include "os2/pm/controls/ControlPaint.h"
#include "os2/pmwin.h"
#include <memory>
#include <mutex>
#include <unordered_map>

namespace os2::dlg {

// The records of one control class, one per window, made at WM_CREATE and
// dropped at WM_DESTROY. Messages from other threads run on the owner's
// thread, but the records are reached by handle, so one lock guards them.
template <class Record>
class ControlRecords {
public:
    void Add(HWND h) {
        std::lock_guard<std::mutex> g(mutex_);
        records_[h] = Record{};
    }
    // Drops the record; the one it was (a default one when there was none).
    Record Remove(HWND h) {
        std::lock_guard<std::mutex> g(mutex_);
        Record r{};
        if (auto it = records_.find(h); it != records_.end()) {
            r = std::move(it->second);
            records_.erase(it);
        }
        return r;
    }
    // Runs f on the window's record under the lock; a window without one
    // (a message after WM_DESTROY) gets a throwaway default record. f must
    // send no message.
    template <class F>
    auto With(HWND h, F f) {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = records_.find(h);
        if (it == records_.end()) {
            Record gone{};
            return f(gone);
        }
        return f(it->second);
    }
    // Runs f on all records under the lock, for changes that touch several.
    template <class F>
    auto WithAll(F f) {
        std::lock_guard<std::mutex> g(mutex_);
        return f(records_);
    }

private:
    std::mutex mutex_;
    std::unordered_map<HWND, Record> records_;
};

// The state objects of one control class by window handle, for controls
// whose state stays in place while messages are sent: a state is used on
// its window's own thread only; the lock guards the lookups, which any
// thread may make. The table lives to the end of the process.
template <class State>
class WindowStates {
public:
    // Enters a new state for the window; the state it now is.
    State* Add(HWND h, std::unique_ptr<State> state) {
        std::lock_guard<std::mutex> g(mutex_);
        return (states_[h] = std::move(state)).get();
    }
    // The window's state, or nullptr (before WM_CREATE, after WM_DESTROY).
    State* Find(HWND h) {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = states_.find(h);
        return it == states_.end() ? nullptr : it->second.get();
    }
    void Remove(HWND h) {
        std::lock_guard<std::mutex> g(mutex_);
        states_.erase(h);
    }

private:
    std::mutex mutex_;
    std::unordered_map<HWND, std::unique_ptr<State>> states_;
};

// Sends WM_CONTROL (id, code) with mp2 to the control's owner; its answer,
// or nullptr when the control has no owner.
inline MRESULT NotifyOwner(HWND control, USHORT code, MPARAM mp2) {
    HWND owner = WinQueryWindow(control, QW_OWNER);
    if (!owner) return nullptr;
    return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(control, QWS_ID), code), mp2);
}

// Sends WM_CONTROL (id, code) with the control's handle to its owner.
inline void NotifyOwner(HWND control, USHORT code) { NotifyOwner(control, code, MPFROMHWND(control)); }

// WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS for the text go to the
// control's entry field; the rest is the control's own.
inline MRESULT ForwardTextParams(HWND control, HWND field, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* wp = static_cast<PWNDPARAMS>(mp1);
    if (wp && field && (wp->fsStatus & (WPM_TEXT | WPM_CCHTEXT))) return WinSendMsg(field, msg, mp1, mp2);
    return WinDefWindowProc(control, msg, mp1, mp2);
}

// The presentation space of one WM_PAINT, in RGB colours, with the
// window's rectangle; the paint ends when it goes.
class PaintScope {
public:
    explicit PaintScope(HWND h) : hps(WinBeginPaint(h, NULLHANDLE, nullptr)) {
        WinQueryWindowRect(h, &rect);
        if (hps) os2::pm::UseRgb(hps);
    }
    ~PaintScope() {
        if (hps) WinEndPaint(hps);
    }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    explicit operator bool() const { return hps != NULLHANDLE; }
    HPS hps;
    RECTL rect{};
};

// A button face with an arrow (0 up, 1 down), sunken while pressed, the
// arrow greyed when the control is disabled.
inline void DrawArrowButton(HWND control, HPS hps, const RECTL& box, int direction, bool pressed) {
    using namespace os2::pm;
    LONG ink = WinQuerySysColor(HWND_DESKTOP, WinIsWindowEnabled(control) ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT, 0);
    FillRgb(hps, box, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    Draw3DEdge(hps, box, !pressed);
    DrawArrow(hps, box, direction, ink);
}

}  // namespace os2::dlg
