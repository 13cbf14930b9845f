// TARNCORE's Ui over the platform's window system, in use once the program
// has created its windows and said so (TwUseWindowSystem). Message texts that
// no module's resources hold come from the table the program registered.
#include "Ui.h"
#include "UiHeadless.h"
#include "os2/doscalls.h"
#include "os2/pmwin.h"
#include <atomic>
#include <cstring>
#include <vector>

namespace tw {
namespace {

// Adapts the Ui interface to the window system's own calls, mostly one call per method, with
// checks that skip zero handles. The flag decides whether PmUi hands out the adapter or nullptr,
// and UiNow asks again on each call, so switching takes effect from the next call, in either
// direction. The headless desk stays in use beside it: message texts are read from there, and
// window words fall back to it.
std::atomic<bool> usePm{false};  // set by the program after it made its windows

HAB AnchorOf(HWND hwnd) {
    HAB hab = hwnd ? WinQueryAnchorBlock(hwnd) : 0;
    return hab;
}

class PmUiImpl : public Ui {
public:
    ULONG MessageBox(HWND parent, HWND owner, const std::string& text, const std::string& title, ULONG id,
                     ULONG style) override {
        return WinMessageBox(parent, owner, text.c_str(), title.c_str(), id, style);
    }
    // Builds one text from the non-empty lines and the hint, describes the buttons in a
    // variable-length block and returns the id the dialog reports.
    USHORT RunMsgBox(HWND owner, const MsgBoxView& view) override {
        std::string text;
        for (const std::string* line : {&view.line1, &view.line2, &view.line3, &view.hint})
            if (!line->empty()) text += (text.empty() ? "" : "\n") + *line;
        size_t count = view.buttons.size();
        // MB2INFO already contains the first MB2D, so three buttons need room for two more. The
        // test for zero keeps count - 1 from wrapping. The vector owns the block and must live
        // until the dialog has returned.
        std::vector<unsigned char> block(sizeof(MB2INFO) + (count ? count - 1 : 0) * sizeof(MB2D), 0);
        auto* info = reinterpret_cast<MB2INFO*>(block.data());
        info->cb = ULONG(block.size());
        info->cButtons = ULONG(count);
        info->flStyle = MB_MOVEABLE | IconStyle(view.icon);
        for (size_t i = 0; i < count; ++i) {
            // Copies at most one byte less than the field holds; the block was zero-filled, so a
            // longer text is cut but still terminated.
            std::strncpy(info->mb2d[i].achText, view.buttons[i].text.c_str(), sizeof info->mb2d[i].achText - 1);
            info->mb2d[i].idButton = view.buttons[i].id;
            // With defaultButton 0 no button is marked, unless one has id 0 itself.
            info->mb2d[i].flStyle = view.buttons[i].id == view.defaultButton ? BS_DEFAULT : 0;
        }
        ULONG result = WinMessageBox2(HWND_DESKTOP, owner, text.c_str(), "Interactive Message", 4530, info);
        // An error result for a box without buttons is reported as Cancel (2), the same answer as
        // Esc. With buttons, the error value is passed on to the caller.
        return result == MBID_ERROR && count == 0 ? USHORT(MBID_CANCEL) : USHORT(result);
    }
    bool PostMsg(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) override {
        return WinPostMsg(hwnd, msg, MPFROMLONG(mp1), MPFROMLONG(mp2));
    }
    bool IsWindow(HWND hwnd) override { return hwnd && WinIsWindow(AnchorOf(hwnd), hwnd); }
    bool IsVisible(HWND hwnd) override { return hwnd && WinIsWindowVisible(hwnd); }
    void Show(HWND hwnd, bool show, bool toTop) override {
        if (!hwnd) return;
        // The zero position and size are ignored because neither SWP_MOVE nor SWP_SIZE is set, and
        // HWND_TOP counts only together with SWP_ZORDER.
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, (show ? SWP_SHOW : SWP_HIDE) | (toTop ? SWP_ZORDER : 0));
    }
    void SetSize(HWND hwnd, LONG cx, LONG cy) override {
        if (hwnd) WinSetWindowPos(hwnd, 0, 0, 0, cx, cy, SWP_SIZE);
    }
    void QuerySize(HWND hwnd, LONG* cx, LONG* cy) override {
        // Zeroed first, so the size reads 0 by 0 if the query fills nothing in.
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        *cx = swp.cx;
        *cy = swp.cy;
    }
    void SetText(HWND hwnd, const std::string& text) override { if (hwnd) WinSetWindowText(hwnd, text.c_str()); }
    std::string QueryText(HWND hwnd) override {
        // Holds 511 characters and the terminator; a longer window text comes back cut.
        char buf[512] = {};
        WinQueryWindowText(hwnd, sizeof buf, buf);
        return buf;
    }
    void SetItemText(HWND dlg, ULONG item, const std::string& text) override {
        // Does nothing when the dialog is 0 or has no child with this id.
        if (HWND child = dlg ? WinWindowFromID(dlg, item) : 0) WinSetWindowText(child, text.c_str());
    }
    void SetColors(HWND hwnd, LONG fore, LONG back) override {
        if (!hwnd) return;
        // The presentation parameter is passed by address with its size, hence the local ULONG
        // copy.
        if (fore >= 0) { ULONG rgb = ULONG(fore); WinSetPresParam(hwnd, PP_FOREGROUNDCOLOR, sizeof rgb, &rgb); }
        if (back >= 0) { ULONG rgb = ULONG(back); WinSetPresParam(hwnd, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb); }
    }
    void Invalidate(HWND hwnd) override { if (hwnd) WinInvalidateRect(hwnd, nullptr, TRUE); }
    void StartTimer(HWND hwnd, ULONG id, ULONG ms) override { if (hwnd) WinStartTimer(AnchorOf(hwnd), hwnd, id, ms); }
    void StopTimer(HWND hwnd, ULONG id) override { if (hwnd) WinStopTimer(AnchorOf(hwnd), hwnd, id); }
    ULONG QueryWindowULong(HWND hwnd, LONG index) override {
        // A real word of 0 looks the same as a missing one, so in both cases the desk is asked; it
        // answers 0 if it has no such word.
        ULONG word = hwnd ? WinQueryWindowULong(hwnd, index) : 0;
        // Windows of the program that live only on the desk (its stand-in
        // panes) keep their words there.
        return word ? word : Headless().QueryWindowULong(hwnd, index);
    }
    void Alarm(ULONG style) override { WinAlarm(HWND_DESKTOP, style); }
    void Beep(ULONG freq, ULONG ms) override { DosBeep(freq, ms); }
    HAB Initialize() override { return WinInitialize(0); }
    HMQ CreateMsgQueue(HAB hab, LONG cmsg) override { return WinCreateMsgQueue(hab, cmsg); }
    bool DestroyMsgQueue(HMQ hmq) override { return WinDestroyMsgQueue(hmq); }
    bool Terminate(HAB hab) override { return WinTerminate(hab); }
    ULONG LoadMessage(HAB hab, HMODULE hmod, ULONG id, char* buf, ULONG cb) override {
        // Message tables come from the texts the program registered: module
        // resources do not hold them yet.
        return Headless().LoadMessage(hab, hmod, id, buf, cb);
    }
    LONG SysValue(LONG id) override { return WinQuerySysValue(HWND_DESKTOP, id); }
    bool LastError(ULONG* id, std::string* text1, std::string* text2) override {
        PERRINFO info = WinGetErrorInfo(WinInitialize(0));
        if (!info) return false;
        *id = info->idError;
        const auto* base = reinterpret_cast<const char*>(info);
        const auto* offsets = reinterpret_cast<const ULONG*>(base + info->offaoffszMsg);
        // Offsets count from the start of the error block. The second text is read just behind the
        // first one's terminator: with offset 40 and a first text of 3 characters, it starts at
        // 44. Without an offset both strings keep what the caller put in them.
        if (info->offaoffszMsg && offsets[0]) {
            *text1 = base + offsets[0];
            *text2 = base + offsets[0] + text1->size() + 1;
        }
        // Must follow the copies above, since both texts lie inside this block.
        WinFreeErrorInfo(info);
        return true;
    }

private:
    // Translates the system pointer id of the view into a message-box icon style; 0 and ids not
    // listed give a box without an icon.
    static ULONG IconStyle(int icon) {
        switch (icon) {
            case 5: return MB_ICONQUESTION;
            case 3: return MB_WARNING;
            case 2: return MB_ERROR;
            case 4: return MB_INFORMATION;
            default: return 0;
        }
    }
};

}  // namespace

// Returning nullptr makes UiNow fall through to the headless desk. The adapter is created once and
// never deleted, so a reference obtained earlier stays valid after the flag is cleared.
Ui* PmUi() {
    if (!usePm.load()) return nullptr;
    static PmUiImpl* ui = new PmUiImpl;
    return ui;
}

}  // namespace tw

// The program has its windows: TARNCORE talks to the window system from now on.
extern "C" void APIENTRY TwUseWindowSystem(BOOL fUse) { tw::usePm = fUse != 0; }
