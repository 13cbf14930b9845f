// A running editor for dialog tests (the windows' EditorSession) with the
// real dialogs: no box hook, and helpers that run a modal dialog on the
// editor's thread from a thread of their own, find the dialog on the
// desktop and read its items.
#pragma once
#include <future>
#include <string>
#include "tests/editor/windows/EditorSession.h"

namespace qptest {

// The shown window of the desktop whose id is `id`, or 0.
inline HWND ShownDialog(USHORT id) {
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    HWND found = 0;
    for (HWND h; !found && (h = WinGetNextWindow(e)) != 0;)
        if (WinQueryWindowUShort(h, QWS_ID) == id && WinIsWindowVisible(h)) found = h;
    WinEndEnumWindows(e);
    return found;
}

class DialogSession : public EditorSession {
public:
    DialogSession() { BoxHook() = nullptr; }
    ~DialogSession() {
        for (auto& f : pending_)
            if (f.valid()) f.wait();
    }

    // Runs `f` on the editor's thread without waiting for it (a modal run);
    // the future gives its result.
    template <class F> auto Async(F f) -> std::shared_future<decltype(f())> {
        auto task = std::async(std::launch::async, [this, f] { return pm.Run(f); }).share();
        pending_.push_back(std::async(std::launch::deferred, [task] { task.wait(); }).share());
        return task;
    }
    // Waits until a dialog with the id shows and the queues are idle.
    HWND WaitForDialog(USHORT id) {
        HWND dlg = 0;
        os2::pmtest::WaitUntil([&] { return (dlg = ShownDialog(id)) != 0; });
        os2::pmtest::WaitIdle();
        return dlg;
    }
    HWND Item(HWND dlg, USHORT id) { return WinWindowFromID(dlg, id); }
    std::string ItemText(HWND dlg, USHORT id) { return os2::pmtest::WindowText(Item(dlg, id)); }
    void Command(HWND dlg, USHORT id, ULONG msg = WM_COMMAND) {
        pm.Run([&] { WinPostMsg(dlg, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
    }
    // Sets an entry field's text as typing would (the field notifies its owner).
    void SetText(HWND dlg, USHORT id, const std::string& text) {
        pm.Run([&] { WinSetDlgItemText(dlg, id, text.c_str()); });
        os2::pmtest::WaitIdle();
    }

private:
    std::vector<std::shared_future<void>> pending_;
};

}  // namespace qptest
