// The window-system calls that TARNCORE makes, behind one interface. The
// window system of the platform layer implements it when it is built
// (UiPm.cpp); without it, or in tests, a headless desk of its own records
// window texts, colours and posted messages and answers message boxes from a
// script (UiHeadless.cpp). Every call may come from any thread.
#pragma once
#include "os2/types.h"
#include <string>
#include <vector>

namespace tw {

// Message-box styles and answers of the platform.
constexpr ULONG kMbOk = 0x0000, kMbOkCancel = 0x0001, kMbYesNo = 0x0004, kMbIconHand = 0x0040,
                kMbWarning = 0x0020, kMbError = 0x0040, kMbMoveable = 0x4000;
constexpr ULONG kWaWarning = 0, kWaNote = 1, kWaError = 2;
constexpr HWND kHwndDesktop = 1;

// What MsgBox shows: three lines, a hint, the buttons with their texts, the
// icon and the default button.
struct MsgBoxView {
    std::string line1, line2, line3, hint;
    struct Button { USHORT id; std::string text; };
    std::vector<Button> buttons;
    USHORT defaultButton = 0;  // 0: none
    int icon = 0;              // system pointer id, 0 = none
};

class Ui {
public:
    virtual ~Ui() = default;
    // A plain message box; returns the button id.
    virtual ULONG MessageBox(HWND parent, HWND owner, const std::string& text, const std::string& title,
                             ULONG id, ULONG style) = 0;
    // TARNCORE's interactive message dialog; returns the chosen button id, 2
    // for Esc, 0xFFFF when it cannot be shown.
    virtual USHORT RunMsgBox(HWND owner, const MsgBoxView& view) = 0;
    virtual bool PostMsg(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) = 0;
    virtual bool IsWindow(HWND hwnd) = 0;
    virtual bool IsVisible(HWND hwnd) = 0;
    virtual void Show(HWND hwnd, bool show, bool toTop) = 0;
    virtual void SetSize(HWND hwnd, LONG cx, LONG cy) = 0;
    virtual void QuerySize(HWND hwnd, LONG* cx, LONG* cy) = 0;
    virtual void SetText(HWND hwnd, const std::string& text) = 0;
    virtual std::string QueryText(HWND hwnd) = 0;
    virtual void SetItemText(HWND dlg, ULONG item, const std::string& text) = 0;
    virtual void SetColors(HWND hwnd, LONG fore, LONG back) = 0;  // negative: leave as is
    virtual void Invalidate(HWND hwnd) = 0;
    virtual void StartTimer(HWND hwnd, ULONG id, ULONG ms) = 0;
    virtual void StopTimer(HWND hwnd, ULONG id) = 0;
    virtual ULONG QueryWindowULong(HWND hwnd, LONG index) = 0;
    virtual void Alarm(ULONG style) = 0;
    virtual void Beep(ULONG freq, ULONG ms) = 0;
    // Anchor block and message queue of the calling thread.
    virtual HAB Initialize() = 0;
    virtual HMQ CreateMsgQueue(HAB hab, LONG cmsg) = 0;
    virtual bool DestroyMsgQueue(HMQ hmq) = 0;
    virtual bool Terminate(HAB hab) = 0;
    // Loads a message-table text of a module (0 = the program); returns its
    // length, 0 when there is none.
    virtual ULONG LoadMessage(HAB hab, HMODULE hmod, ULONG id, char* buf, ULONG cb) = 0;
    // Screen width (20) and title-bar height (30) of the window system.
    virtual LONG SysValue(LONG id) = 0;
    // The last window-system error: id (severity << 16 | number) and texts.
    virtual bool LastError(ULONG* id, std::string* text1, std::string* text2) = 0;
};

// The interface in use: a test's, else the window system's, else headless.
Ui& UiNow();
// Installs ui for the whole process (nullptr: back to the default).
void SetUiForTesting(Ui* ui);

}  // namespace tw
