// What the combo box, spin button and slider tests share: short forms of
// sending a message and reading a text, and the notifications the
// recording dialog procedure saw.
#pragma once
#include "tests/os2/dialogs/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>

namespace combotest {

inline LONG Send(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) { return LONGFROMMR(WinSendMsg(h, msg, mp1, mp2)); }

inline std::string Text(HWND h) {
    char buf[64] = {};
    WinQueryWindowText(h, sizeof(buf), buf);
    return buf;
}

// The recorder's line for a WM_CONTROL notification.
inline std::string Event(USHORT id, USHORT code) { return "control " + std::to_string(id) + " " + std::to_string(code); }

inline size_t Count(const std::string& event) {
    auto events = dialogtest::Recorder().Events();
    return size_t(std::count(events.begin(), events.end(), event));
}

// A dialog loaded from a template with the recording procedure, on a PM
// thread of its own; the notifications of its making are forgotten.
class DialogFixture : public ::testing::Test {
protected:
    explicit DialogFixture(ULONG templateId) : templateId_(templateId) {}
    void SetUp() override {
        dialogtest::Recorder().Clear();
        dlg_ = pm_.Run([&] { return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, dialogtest::RecordingDlgProc, NULLHANDLE, templateId_, nullptr); });
        ASSERT_NE(dlg_, HWND(0));
        Prepare();
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        dialogtest::Recorder().Clear();
    }
    void TearDown() override {
        pm_.Run([&] { if (WinIsWindow(0, dlg_)) WinDestroyWindow(dlg_); });
    }
    // Fills the dialog before the test (runs on the test thread).
    virtual void Prepare() {}
    HWND Item(USHORT id) { return pm_.Run([&] { return WinWindowFromID(dlg_, id); }); }
    os2::pmtest::PmThread pm_;
    HWND dlg_ = 0;

private:
    ULONG templateId_;
};

}  // namespace combotest
