// WinMessageBox and WinMessageBox2: a small frame with an icon, the text
// and a row of buttons, run modally for its owner. The box returns the id
// of the button pressed; the Help button sends WM_HELP with the box's id to
// the owner and keeps the box open.
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace os2::pm {

namespace {

// Shows a message box as a frame with a client window and push buttons, and waits for the answer
// in its own message loop. RunBox keeps the whole state in a local BoxState and hangs a pointer to
// it on the client; BoxClientProc paints from it and, on a button, a key or a close, writes the
// result and sets done, which ends the loop. Each BoxButton pairs a label with the id returned to
// the caller, and its place in the vector gives the id of the child window. The two entry points
// differ in how they build that vector.
struct BoxButton {
    std::string text;
    ULONG id;
    bool isDefault;
};

// Lives on RunBox's stack and is reached through QWL_USER, so the pointer is cleared there before
// the frame is destroyed. The result counts only once done is true.
struct BoxState {
    std::string text;
    ULONG icon = 0;  // MB_ICON* style bits
    std::vector<BoxButton> buttons;
    ULONG idWindow = 0;
    HWND owner = 0;
    ULONG result = 0;
    bool done = false;
    std::vector<std::string> lines;
    LONG lineHeight = 16;
};

// Child ids are this base plus the index, not the caller's ids, so the window procedure gets the
// button back by subtraction even when two buttons share an id.
constexpr ULONG kButtonBase = 0x100;
constexpr LONG kButtonHeight = 26, kMargin = 12, kIconSize = 32;

LONG Measure(HPS hps, const std::string& s) {
    if (s.empty()) return 0;
    POINTL box[TXTBOX_COUNT] = {};
    // Without metrics a width of 7 pixels per character is assumed. TXTBOX_CONCAT is the point
    // where following text would begin, so its x is the advance width.
    if (!GpiQueryTextBox(hps, LONG(s.size()), s.c_str(), TXTBOX_COUNT, box)) return LONG(s.size()) * 7;
    return box[TXTBOX_CONCAT].x;
}

// Breaks the text into lines of at most maxWidth pixels at blanks and "\n".
std::vector<std::string> Wrap(HPS hps, const std::string& text, LONG maxWidth) {
    std::vector<std::string> out;
    std::string para;
    std::istringstream in(text);
    while (std::getline(in, para)) {
        if (!para.empty() && para.back() == '\r') para.pop_back();
        std::string line;
        std::istringstream words(para);
        std::string word;
        while (words >> word) {
            std::string tryLine = line.empty() ? word : line + " " + word;
            // The width is tested just when the line already holds a word, so a word wider than
            // maxWidth gets a line of its own and is not split. Runs of blanks shrink to one,
            // since >> skips them.
            if (!line.empty() && Measure(hps, tryLine) > maxWidth) {
                out.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
        }
        out.push_back(line);
    }
    if (out.empty()) out.push_back("");
    return out;
}

void DrawIcon(HPS hps, const RECTL& r, ULONG icon) {
    if (!icon) return;
    LONG sptr = icon == MB_ICONHAND ? SPTR_ICONERROR : icon == MB_ICONEXCLAMATION ? SPTR_ICONWARNING
              : icon == MB_ICONQUESTION ? SPTR_ICONQUESTION : SPTR_ICONINFORMATION;
    DrawSystemIcon(hps, r, sptr);
}

MRESULT EXPENTRY BoxClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Null before RunBox sets it and after RunBox clears it, so the cases that read it test it
    // first.
    auto* box = static_cast<BoxState*>(WinQueryWindowPtr(hwnd, QWL_USER));
    switch (msg) {
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        if (!hps) return nullptr;
        UseRgb(hps);
        RECTL r;
        WinQueryWindowRect(hwnd, &r);
        FillRgb(hps, r, WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0));
        if (box) {
            LONG x = kMargin + (box->icon ? kIconSize + kMargin : 0);
            // The origin is at the bottom left, so lines start near yTop and each one lowers top
            // by lineHeight.
            LONG top = r.yTop - kMargin;
            DrawIcon(hps, RECTL{kMargin, top - kIconSize, kMargin + kIconSize, top}, box->icon);
            LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
            for (auto& line : box->lines) {
                DrawTextRgb(hps, line.c_str(), RECTL{x, top - box->lineHeight, r.xRight - kMargin, top}, ink, -1, DT_LEFT | DT_VCENTER);
                top -= box->lineHeight;
            }
        }
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_COMMAND: {
        if (!box) return nullptr;
        ULONG id = SHORT1FROMMP(mp1);
        if (id < kButtonBase) return nullptr;
        ULONG result = box->buttons[id - kButtonBase].id;
        if (result == MBID_HELP) {
            if (box->owner) WinSendMsg(box->owner, WM_HELP, MPFROMSHORT(box->idWindow), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            return nullptr;
        }
        box->result = result;
        box->done = true;
        return nullptr;
    }
    case WM_CHAR: {
        USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
        if (!box || (fs & KC_KEYUP)) return MRFROMLONG(TRUE);
        if ((fs & KC_VIRTUALKEY) && (vk == VK_ENTER || vk == VK_NEWLINE)) {
            // The focused button wins over the default one, which is pressed when no button has
            // the focus.
            for (size_t i = 0; i < box->buttons.size(); ++i) {
                HWND b = WinWindowFromID(hwnd, kButtonBase + ULONG(i));
                if (b == WinQueryFocus(HWND_DESKTOP)) { WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(kButtonBase + i), MPVOID); return MRFROMLONG(TRUE); }
            }
            for (size_t i = 0; i < box->buttons.size(); ++i)
                if (box->buttons[i].isDefault) { WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(kButtonBase + i), MPVOID); return MRFROMLONG(TRUE); }
        }
        if ((fs & KC_VIRTUALKEY) && vk == VK_ESC) {
            for (size_t i = 0; i < box->buttons.size(); ++i)
                if (box->buttons[i].id == MBID_CANCEL) { WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(kButtonBase + i), MPVOID); return MRFROMLONG(TRUE); }
        }
        if ((fs & KC_VIRTUALKEY) && (vk == VK_TAB || vk == VK_BACKTAB || vk == VK_RIGHT || vk == VK_LEFT)) {
            int n = int(box->buttons.size()), at = 0;
            for (int i = 0; i < n; ++i)
                if (WinWindowFromID(hwnd, kButtonBase + ULONG(i)) == WinQueryFocus(HWND_DESKTOP)) at = i;
            // Adding n keeps the sum from going negative: with 3 buttons, Left from 0 gives (0 - 1
            // + 3) % 3 = 2, and Right from 2 gives 0.
            int step = (vk == VK_BACKTAB || vk == VK_LEFT) ? -1 : 1;
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, kButtonBase + ULONG((at + step + n) % n)));
        }
        return MRFROMLONG(TRUE);
    }
    case WM_CLOSE: {
        if (!box) return nullptr;
        for (auto& b : box->buttons)
            if (b.id == MBID_CANCEL) { box->result = MBID_CANCEL; box->done = true; }
        // A sole button is the only possible answer, so closing gives it. With several and no
        // Cancel, the request is dropped and the box waits for a choice.
        if (box->buttons.size() == 1) { box->result = box->buttons[0].id; box->done = true; }
        return nullptr;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

std::vector<BoxButton> StandardButtons(ULONG style) {
    std::vector<BoxButton> b;
    switch (style & 0x000F) {
    case MB_OKCANCEL: b = {{"OK", MBID_OK, false}, {"Cancel", MBID_CANCEL, false}}; break;
    case MB_RETRYCANCEL: b = {{"~Retry", MBID_RETRY, false}, {"Cancel", MBID_CANCEL, false}}; break;
    case MB_ABORTRETRYIGNORE: b = {{"~Abort", MBID_ABORT, false}, {"~Retry", MBID_RETRY, false}, {"~Ignore", MBID_IGNORE, false}}; break;
    case MB_YESNO: b = {{"~Yes", MBID_YES, false}, {"~No", MBID_NO, false}}; break;
    case MB_YESNOCANCEL: b = {{"~Yes", MBID_YES, false}, {"~No", MBID_NO, false}, {"Cancel", MBID_CANCEL, false}}; break;
    case MB_CANCEL: b = {{"Cancel", MBID_CANCEL, false}}; break;
    case MB_ENTER: b = {{"~Enter", MBID_ENTER, false}}; break;
    case MB_ENTERCANCEL: b = {{"~Enter", MBID_ENTER, false}, {"Cancel", MBID_CANCEL, false}}; break;
    default: b = {{"OK", MBID_OK, false}}; break;
    }
    // The index is capped to the last button: a lone OK with MB_DEFBUTTON3 asks for 2 and gets 0.
    // Help is added afterwards, so it cannot become the default here.
    size_t def = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
    b[std::min(def, b.size() - 1)].isDefault = true;
    if (style & MB_HELP) b.push_back({"Help", MBID_HELP, false});
    return b;
}

HWND FrameOf(HWND hwnd) {
    for (HWND h = hwnd; h && h != HWND_DESKTOP; h = WinQueryWindow(h, QW_PARENT))
        if (WinQueryWindow(h, QW_PARENT) == HWND_DESKTOP) return h;
    return 0;
}

ULONG RunBox(HWND hwndParent, HWND hwndOwner, PCSZ text, PCSZ caption, ULONG idWindow, ULONG style, std::vector<BoxButton> buttons) {
    auto q = CurrentQueue();
    if (!q) { SetError(PMERR_NO_MSG_QUEUE); return MBID_ERROR; }
    static bool registered = false;
    if (!registered) {
        WinRegisterClass(q->hab, "TwMessageBox", BoxClientProc, 0, 4);
        registered = true;
    }
    BoxState box;
    box.text = text ? text : "";
    box.icon = style & 0x00F0 & ~ULONG(MB_CUSTOMICON);
    box.buttons = std::move(buttons);
    box.idWindow = idWindow;
    box.owner = hwndOwner;
    ULONG fcf = FCF_TITLEBAR | FCF_DLGBORDER | ((style & MB_MOVEABLE) ? FCF_SYSMENU : 0);
    HWND client = 0;
    // Created without a visible style; it is shown further down, once size and buttons are set.
    HWND frame = WinCreateStdWindow(hwndParent ? hwndParent : HWND_DESKTOP, 0, &fcf, "TwMessageBox",
                                    caption ? caption : "Error", 0, 0, 0, &client);
    if (!frame) return MBID_ERROR;
    WinSetOwner(frame, hwndOwner);
    WinSetWindowPtr(client, QWL_USER, &box);
    // The client carries the text as its window text, for readers of the
    // screen (and tests) that ask for it.
    WinSetWindowText(client, box.text.c_str());
    // Size: the text wrapped to a comfortable width, buttons in a row below.
    HPS hps = WinGetPS(client);
    box.lines = Wrap(hps, box.text, 420);
    LONG textW = 0;
    for (auto& l : box.lines) textW = std::max(textW, Measure(hps, l));
    std::vector<LONG> bw;
    // Labels get 24 pixels of padding and buttons are at least 72 wide: 40 gives 72, 60 gives 84.
    for (auto& b : box.buttons) bw.push_back(std::max<LONG>(72, Measure(hps, b.text) + 24));
    WinReleasePS(hps);
    LONG buttonsW = 0;
    for (LONG w : bw) buttonsW += w + 8;
    LONG iconW = box.icon ? kIconSize + kMargin : 0;
    LONG cw = std::max(kMargin * 2 + iconW + textW, kMargin * 2 + buttonsW);
    // At least the icon's height: one line of 16 beside an icon gives 32, and ch becomes 12 + 32 +
    // 12 + 26 + 12 = 94.
    LONG textH = std::max<LONG>(LONG(box.lines.size()) * box.lineHeight, box.icon ? kIconSize : 0);
    LONG ch = kMargin + textH + kMargin + kButtonHeight + kMargin;
    RECTL fr{0, 0, cw, ch};
    WinCalcFrameRect(frame, &fr, FALSE);
    LONG fw = fr.xRight - fr.xLeft, fh = fr.yTop - fr.yBottom;
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinSetWindowPos(frame, HWND_TOP, (sw - fw) / 2, (sh - fh) / 2, fw, fh, SWP_MOVE | SWP_SIZE);
    // buttonsW counts a gap of 8 after the last button too, so 8 is given back before centring.
    // With cw 300 and two buttons of 72, buttonsW is 160 and x is 74, which leaves 74 on the
    // right.
    LONG x = (cw - buttonsW + 8) / 2;
    HWND defaultButton = 0;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        ULONG bs = WS_VISIBLE | BS_PUSHBUTTON | (box.buttons[i].isDefault ? BS_DEFAULT : 0);
        // The client is also the owner, so the button's WM_COMMAND reaches BoxClientProc.
        HWND b = WinCreateWindow(client, WC_BUTTON, box.buttons[i].text.c_str(), bs, x, kMargin, bw[i], kButtonHeight, client,
                                 HWND_TOP, kButtonBase + ULONG(i), nullptr, nullptr);
        if (box.buttons[i].isDefault) defaultButton = b;
        x += bw[i] + 8;
    }
    HWND ownerFrame = FrameOf(hwndOwner);
    // Remembered so that an owner disabled before the box stays disabled after it.
    bool ownerWasEnabled = ownerFrame && WinIsWindowEnabled(ownerFrame);
    if (ownerWasEnabled) WinEnableWindow(ownerFrame, FALSE);  // owner-modal
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    if (defaultButton) WinSetFocus(HWND_DESKTOP, defaultButton);
    QMSG m;
    bool quit = false;
    while (!box.done) {
        if (!WinGetMsg(q->hab, &m, 0, 0, 0)) { quit = true; break; }
        WinDispatchMsg(q->hab, &m);
        // The frame can be destroyed from elsewhere while the box runs; if done is still false
        // then, the caller gets MBID_ERROR.
        if (!WinIsWindow(0, frame)) break;
    }
    if (quit) WinPostQueueMsg(q->hmq, WM_QUIT, m.mp1, m.mp2);  // for the loop that owns the thread
    // Enabled before the box goes, so the owner can take activation back.
    if (ownerWasEnabled) WinEnableWindow(ownerFrame, TRUE);
    if (WinIsWindow(0, frame)) {
        WinSetWindowPtr(client, QWL_USER, nullptr);
        WinDestroyWindow(frame);
    }
    if (ownerFrame && WinIsWindow(0, ownerFrame)) WinSetActiveWindow(HWND_DESKTOP, ownerFrame);
    return box.done ? box.result : MBID_ERROR;
}

}  // namespace

}  // namespace os2::pm

using namespace os2::pm;

ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
    return RunBox(hwndParent, hwndOwner, pszText, pszCaption, idWindow, flStyle, StandardButtons(flStyle));
}

ULONG APIENTRY WinMessageBox2(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, PMB2INFO info) {
    if (!info || info->cButtons == 0 || info->cButtons > 24) { SetError(PMERR_INVALID_PARAMETERS); return MBID_ERROR; }
    std::vector<BoxButton> buttons;
    for (ULONG i = 0; i < info->cButtons; ++i) {
        // The length is bounded by the array, so a label that fills it without an ending zero is
        // still read within bounds.
        std::string text(info->mb2d[i].achText, strnlen(info->mb2d[i].achText, sizeof(info->mb2d[i].achText)));
        buttons.push_back({text, info->mb2d[i].idButton, (info->mb2d[i].flStyle & BS_DEFAULT) != 0});
    }
    // With none marked, the first becomes the default, so Enter and the initial focus have a
    // button to go to.
    if (std::none_of(buttons.begin(), buttons.end(), [](const BoxButton& b) { return b.isDefault; })) buttons[0].isDefault = true;
    return RunBox(hwndParent, hwndOwner, pszText, pszCaption, idWindow, info->flStyle, std::move(buttons));
}
