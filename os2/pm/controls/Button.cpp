// Buttons (WC_BUTTON, "#3"): push buttons (text or bitmap, default
// button), check boxes and radio buttons. A push button posts WM_COMMAND
// to its owner; the others send WM_CONTROL BN_CLICKED.
#include "os2/pm/controls/SystemControls.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/pm/PointerImages.h"
#include "os2/pmdlg.h"
#include <cstdlib>
#include <cstring>
#include <vector>

namespace os2::pm {

namespace {
// What a button remembers beyond its window style, kept per handle.
struct ButtonData {
    bool hilite = false;
    // True from a mouse press on the button until the release.
    bool tracking = false;
    // 0 is off, 1 is on, 2 is the third state of a BS_AUTO3STATE button.
    USHORT check = 0;
    // Set by BM_SETDEFAULT; painting treats it and the BS_DEFAULT style alike.
    bool isDefault = false;
    LHANDLE image = 0;  // BTNCDATA's pointer (BS_ICON) or bitmap (BS_BITMAP)
};
std::unordered_map<HWND, ButtonData> buttons;  // tree lock

// Returns a copy, and creates a default entry for a handle not seen before, so no set-up at
// creation is needed. Callers change the copy and store it with Put, which keeps the lock out of
// any message they send.
ButtonData Get(HWND h) { TreeGuard g(TreeLock()); return buttons[h]; }
// Replaces the whole record, so anything that changes this button between a caller's Get and Put
// is overwritten.
void Put(HWND h, const ButtonData& d) { TreeGuard g(TreeLock()); buttons[h] = d; }
ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }
ULONG Kind(HWND h) { return Style(h) & BS_PRIMARYSTYLES; }

void DrawBitmapFace(HWND hwnd, HPS hps, const char* text, const RECTL& r, LHANDLE image) {
    if (image && (Style(hwnd) & BS_ICON)) {
        // The pointer's picture at its own size, centred.
        LONG size = WinQuerySysValue(HWND_DESKTOP, SV_CXICON);
        // The system icon size is only the fallback. The picture's width is used for both
        // directions when centring.
        BITMAPINFOHEADER bh{};
        bh.cbFix = sizeof(bh);
        if (HBITMAP picture = PointerBitmap(image); picture && GpiQueryBitmapParameters(picture, &bh)) size = bh.cx;
        WinDrawPointer(hps, (r.xLeft + r.xRight - size) / 2, (r.yBottom + r.yTop - size) / 2, image, DP_NORMAL);
        return;
    }
    if (image) {
        BITMAPINFOHEADER bh{};
        bh.cbFix = sizeof(bh);
        // The size is needed for centring, so a handle that cannot be queried draws nothing.
        if (!GpiQueryBitmapParameters(image, &bh)) return;
        // A bitmap larger than the face gets a negative offset and overhangs evenly: 120 wide in
        // 0..100 starts at -10.
        POINTL at{(r.xLeft + r.xRight - LONG(bh.cx)) / 2, (r.yBottom + r.yTop - LONG(bh.cy)) / 2};
        WinDrawBitmap(hps, image, nullptr, &at, 0, 0, DBM_NORMAL);
        return;
    }
    // A bitmap button without an image names its bitmap "#id" in the text.
    if (text[0] != '#') return;
    // Reads decimal digits up to the first other character, so "#12" loads bitmap 12.
    ULONG id = ULONG(std::strtoul(text + 1, nullptr, 10));
    HBITMAP hbm = GpiLoadBitmap(hps, 0, id, 0, 0);
    if (!hbm) return;
    BITMAPINFOHEADER bh{};
    bh.cbFix = sizeof(bh);
    GpiQueryBitmapParameters(hbm, &bh);
    POINTL at{(r.xLeft + r.xRight - LONG(bh.cx)) / 2, (r.yBottom + r.yTop - LONG(bh.cy)) / 2};
    WinDrawBitmap(hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL);
    // This bitmap was loaded for this one paint and must be freed; the image handle used above
    // belongs to the button's data and is left alone.
    GpiDeleteBitmap(hbm);
    (void)hwnd;
}

MRESULT OnPaint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    UseRgb(hps);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    ButtonData d = Get(hwnd);
    // Longer text is cut to fit the buffer with its terminating zero.
    char text[256] = {};
    WinQueryWindowText(hwnd, sizeof(text), text);
    bool enabled = WinIsWindowEnabled(hwnd);
    LONG fore = enabled ? ControlColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                        : ControlColor(hwnd, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_MENUDISABLEDTEXT);
    ULONG kind = Kind(hwnd);
    if (kind == BS_PUSHBUTTON || kind == BS_USERBUTTON) {
        LONG face = ControlColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_BUTTONMIDDLE);
        FillRgb(hps, r, face);
        RECTL e = r;
        // The default mark is a one-pixel frame along the outer edge. The rectangle for the 3D
        // edge shrinks by that pixel so it does not paint over the mark.
        if (d.isDefault || (Style(hwnd) & BS_DEFAULT)) {
            FillRgb(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDEFAULT, 0));
            FillRgb(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDEFAULT, 0));
            FillRgb(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDEFAULT, 0));
            FillRgb(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDEFAULT, 0));
            e = RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
        }
        if (!(Style(hwnd) & BS_NOBORDER)) Draw3DEdge(hps, e, !d.hilite);
        // A pressed face moves one pixel right and down; y grows upward, hence the -1.
        RECTL t = d.hilite ? Offset(r, 1, -1) : r;
        if (Style(hwnd) & (BS_BITMAP | BS_ICON)) DrawBitmapFace(hwnd, hps, text, t, d.image);
        else DrawTextRgb(hps, text, t, fore, -1, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
    } else {
        LONG back = ControlColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
        FillRgb(hps, r, back);
        // The mark is at most 12 high and centred: in a control of height 20 at the origin it
        // spans x 1..13 and y 4..16.
        LONG box = std::min<LONG>(r.yTop - r.yBottom, 12);
        RECTL b{r.xLeft + 1, (r.yBottom + r.yTop - box) / 2, r.xLeft + 1 + box, (r.yBottom + r.yTop + box) / 2};
        if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
            DrawRadioMark(hps, b, d.check ? fore : -1);
        } else {
            FillRgb(hps, b, WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0));
            Draw3DEdge(hps, b, false);
            if (d.check) {
                // An inset of 3 leaves a 6 x 6 mark in a box of 12; the third state differs only
                // in colour.
                RECTL mark{b.xLeft + 3, b.yBottom + 3, b.xRight - 3, b.yTop - 3};
                FillRgb(hps, mark, d.check == 2 ? WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0) : fore);
            }
        }
        RECTL t{b.xRight + 4, r.yBottom, r.xRight, r.yTop};
        DrawTextRgb(hps, text, t, fore, -1, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    }
    WinEndPaint(hps);
    return nullptr;
}

// A standard button, or a control that calls itself a radio button (the dialog-control library's).
bool IsButton(HWND h) {
    char name[16] = {};
    WinQueryClassName(h, sizeof(name), name);
    // The name test is needed for standard buttons, since ButtonWndProc answers WM_QUERYDLGCODE
    // with 0.
    return std::strcmp(name, "#3") == 0 || (LONGFROMMR(WinSendMsg(h, WM_QUERYDLGCODE, MPVOID, MPVOID)) & DLGC_RADIOBUTTON);
}

// The siblings in the WS_GROUP group of a window, in z-order.
std::vector<HWND> GroupOf(HWND hwnd) {
    std::vector<HWND> all;
    // All siblings are collected first because the start of the group is found by walking
    // backwards.
    for (HWND s = WinQueryWindow(WinQueryWindow(hwnd, QW_PARENT), QW_TOP); s; s = WinQueryWindow(s, QW_NEXT)) all.push_back(s);
    size_t at = 0;
    while (at < all.size() && all[at] != hwnd) ++at;
    // Not among its parent's children, so it has no group.
    if (at == all.size()) return {};
    // The range excludes last, which starts one past the window so that the window's own WS_GROUP
    // does not end its group. For A (WS_GROUP), B, C (WS_GROUP), D, asking for B gives A and B.
    // Without an earlier WS_GROUP the group starts at the top sibling.
    size_t first = at, last = at + 1;
    while (first > 0 && !(Style(all[first]) & WS_GROUP)) --first;
    while (last < all.size() && !(Style(all[last]) & WS_GROUP)) ++last;
    return std::vector<HWND>(all.begin() + ptrdiff_t(first), all.begin() + ptrdiff_t(last));
}

// The common end of a mouse click, the space bar and BM_CLICK: changes the check state, then tells
// the owner.
void Click(HWND hwnd) {
    ULONG kind = Kind(hwnd);
    HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    ButtonData d = Get(hwnd);
    // Only the auto kinds change their own mark, and BS_AUTO3STATE cycles 0, 1, 2, 0. Other kinds
    // leave it to BM_SETCHECK.
    if (kind == BS_AUTOCHECKBOX) d.check = d.check ? 0 : 1;
    else if (kind == BS_AUTO3STATE) d.check = USHORT((d.check + 1) % 3);
    else if (kind == BS_AUTORADIOBUTTON) {
        // The other auto radio buttons of its group go off; a group runs from
        // an item with WS_GROUP up to the next one, so two groups side by side
        // each keep their own choice.
        for (HWND s : GroupOf(hwnd))
            if (s != hwnd && Kind(s) == BS_AUTORADIOBUTTON && IsButton(s)) WinSendMsg(s, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
        // Set to 1 and never toggled, so clicking the chosen radio button again leaves it chosen.
        d.check = 1;
    }
    // Stored before the owner is told, so an owner that sends BM_QUERYCHECK while handling
    // WM_CONTROL reads the new state.
    Put(hwnd, d);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (!owner) return;
    // Push buttons post, so the owner acts after Click has returned. BS_SYSCOMMAND wins over
    // BS_HELP when both are set.
    if (kind == BS_PUSHBUTTON) {
        if (Style(hwnd) & BS_SYSCOMMAND) WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        else if (Style(hwnd) & BS_HELP) WinPostMsg(owner, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        else WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    } else {
        // Sent, so the owner runs inside this call and might destroy the button; nothing after it
        // touches the window. BS_USERBUTTON takes this way too, although it is painted like a push
        // button.
        WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(id, BN_CLICKED), MPFROMHWND(hwnd));
    }
}

MRESULT OnButtonDown(HWND hwnd) {
    if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
    // Done before Get, so the copy taken below includes any change made while the focus moves.
    if (!(Style(hwnd) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
    ButtonData d = Get(hwnd);
    d.hilite = true;
    d.tracking = true;
    Put(hwnd, d);
    // With the capture, the release arrives here even when the pointer has left the button.
    WinSetCapture(HWND_DESKTOP, hwnd);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(HWND hwnd, MPARAM mp1) {
    ButtonData d = Get(hwnd);
    // A release without a press on this button is no click.
    if (!d.tracking) return MRFROMLONG(TRUE);
    d.tracking = false;
    d.hilite = false;
    Put(hwnd, d);
    // The tracking state and the capture are given up before Click, because the owner's code may
    // run inside it.
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    // Under capture the pointer can be left of or below the window; the casts keep -3 as -3 and
    // not 65533.
    POINTL p{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // Releasing outside the button cancels the click.
    if (WinPtInRect(0, &r, &p)) Click(hwnd);
    return MRFROMLONG(TRUE);
}

MRESULT OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    if ((fs & KC_VIRTUALKEY) && vk == VK_SPACE && !(fs & (KC_CTRL | KC_ALT))) {
        // The click comes on the press; the release is swallowed so that it does not reach the
        // default procedure.
        if (!(fs & KC_KEYUP)) Click(hwnd);
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// Takes the image of a button's control data (at creation or from
// WM_SETWINDOWPARAMS); data shorter than BTNCDATA is ignored.
void TakeControlData(HWND hwnd, const void* data, ULONG cb) {
    if (!data || cb < sizeof(BTNCDATA)) return;
    BTNCDATA c;
    // Copied out because the caller's data need not be aligned for the structure.
    std::memcpy(&c, data, sizeof c);
    // The length in the structure must also cover all fields, besides the length the caller
    // passed.
    if (c.cb < sizeof(BTNCDATA)) return;
    ButtonData d = Get(hwnd);
    d.image = c.hImage;
    // The check and hilite states are replaced together with the image.
    d.check = c.fsCheckState;
    d.hilite = c.fsHiliteState != 0;
    Put(hwnd, d);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

MRESULT EXPENTRY ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: return OnPaint(hwnd);
    // Erased last in the button's life; a later Get for this handle would create a new entry.
    case WM_DESTROY: { TreeGuard g(TreeLock()); buttons.erase(hwnd); return nullptr; }
    case WM_BUTTON1DOWN:
    // The second press of a double click arrives as its own message and must count as a press, or
    // fast clicking would lose every other click.
    case WM_BUTTON1DBLCLK: return OnButtonDown(hwnd);
    case WM_BUTTON1UP: return OnButtonUp(hwnd, mp1);
    case WM_CHAR: return OnChar(hwnd, mp1, mp2);
    case BM_CLICK: Click(hwnd); return nullptr;
    case BM_QUERYHILITE: return MRFROMLONG(Get(hwnd).hilite);
    // Like BM_SETCHECK, returns the previous value.
    case BM_SETHILITE: { ButtonData d = Get(hwnd); bool was = d.hilite; d.hilite = SHORT1FROMMP(mp1); Put(hwnd, d); WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(was); }
    case BM_QUERYCHECK: return MRFROMSHORT(Get(hwnd).check);
    case BM_SETCHECK: { ButtonData d = Get(hwnd); USHORT was = d.check; d.check = SHORT1FROMMP(mp1); Put(hwnd, d); WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMSHORT(was); }
    case BM_SETDEFAULT: { ButtonData d = Get(hwnd); d.isDefault = SHORT1FROMMP(mp1); Put(hwnd, d); WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(TRUE); }
    case WM_CREATE:
        // At creation no separate length is given, so the structure's own cb serves as the length.
        if (const auto* cd = static_cast<const BTNCDATA*>(PVOIDFROMMP(mp1))) TakeControlData(hwnd, cd, cd->cb);
        return nullptr;
    case WM_SETWINDOWPARAMS:
        if (auto* wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1)); wp && (wp->fsStatus & WPM_CTLDATA))
            TakeControlData(hwnd, wp->pCtlData, wp->cbCtlData);
        // The default procedure still has to handle the other parameters, such as the text.
        [[fallthrough]];
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED: {
        MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        // Only WM_SETWINDOWPARAMS passes on the default procedure's answer.
        return msg == WM_SETWINDOWPARAMS ? r : nullptr;
    }
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace os2::pm
