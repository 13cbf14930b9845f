// Our stand-in for the dialog-control library: its radio button, which
// is the standard auto radio button under a class name of its own, and
// its shaded box, a decoration drawn here.
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/bpmcc.h"
#include "os2/pmdlg.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace os2::dlg {

namespace {

PFNWP ButtonClassProc() {
    static PFNWP proc = [] {
        CLASSINFO ci{};
        return WinQueryClassInfo(0, WC_BUTTON, &ci) ? ci.pfnWindowProc : nullptr;
    }();
    return proc;
}

MRESULT EXPENTRY RadioButtonWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP button = ButtonClassProc();
    switch (msg) {
    case WM_CREATE:
        // Whatever kind the template named, this control is an auto radio button.
        WinSetWindowBits(h, QWL_STYLE, BS_AUTORADIOBUTTON, BS_PRIMARYSTYLES);
        break;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_BUTTON | DLGC_RADIOBUTTON);
    default: break;
    }
    return button ? button(h, msg, mp1, mp2) : WinDefWindowProc(h, msg, mp1, mp2);
}

std::string Title(HWND h) {
    LONG n = WinQueryWindowTextLength(h);
    std::string t(size_t(n > 0 ? n : 0) + 1, '\0');
    if (n > 0) WinQueryWindowText(h, n + 1, t.data());
    t.resize(std::strlen(t.c_str()));
    return t;
}

void DrawEdge(HPS hps, RECTL r, ULONG style) {
    using namespace os2::pm;
    if (style & SHS_GROOVE) {
        Draw3DEdge(hps, r, false);
        Draw3DEdge(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, true);
    } else {
        Draw3DEdge(hps, r, (style & SHS_RAISED) != 0);
    }
}

// Private to the box: go below the items it frames.
constexpr ULONG kSink = WM_USER - 1;

bool IsBox(HWND h) {
    char name[32] = {};
    WinQueryClassName(h, sizeof(name), name);
    return std::strcmp(name, "BpmccShadedBox") == 0;
}

// A box frames items that lie on it, so it must lie below them, or it would
// hide them (siblings above clip the ones below). The lowest sibling under
// the box that it must lie below (an item, or a box inside it), or 0.
HWND LowestFramed(HWND h) {
    SWP me{};
    WinQueryWindowPos(h, &me);
    HWND lowest = 0;
    for (HWND s = WinQueryWindow(h, QW_NEXT); s; s = WinQueryWindow(s, QW_NEXT)) {
        SWP o{};
        WinQueryWindowPos(s, &o);
        bool inside = o.x >= me.x && o.y >= me.y && o.x + o.cx <= me.x + me.cx && o.y + o.cy <= me.y + me.cy;
        if (!IsBox(s) || inside) lowest = s;
    }
    return lowest;
}

MRESULT OnPaintBox(HWND h) {
    HPS hps = WinBeginPaint(h, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    // Not while painting: what a paint invalidates is dropped when it ends.
    if (LowestFramed(h)) WinPostMsg(h, kSink, MPVOID, MPVOID);
    using namespace os2::pm;
    UseRgb(hps);
    ULONG style = WinQueryWindowULong(h, QWL_STYLE);
    RECTL r;
    WinQueryWindowRect(h, &r);
    LONG back = ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
    if (style & SHS_FILLED) back = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
    std::string title = Title(h);
    RECTL edge = r;
    LONG textHeight = 0;
    if (!title.empty()) {
        POINTL box[TXTBOX_COUNT] = {};
        GpiQueryTextBox(hps, LONG(title.size()), title.c_str(), TXTBOX_COUNT, box);
        textHeight = box[TXTBOX_TOPLEFT].y - box[TXTBOX_BOTTOMLEFT].y;
        edge.yTop -= textHeight / 2;  // the title sits in the top edge, like a group box's
    }
    FillRgb(hps, r, ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    FillRgb(hps, edge, back);
    DrawEdge(hps, edge, style);
    if (!title.empty()) {
        LONG fore = ControlColor(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
        RECTL t{r.xLeft + 6, r.yTop - textHeight, r.xRight - 6, r.yTop};
        POINTL box[TXTBOX_COUNT] = {};
        GpiQueryTextBox(hps, LONG(title.size()), title.c_str(), TXTBOX_COUNT, box);
        FillRgb(hps, RECTL{t.xLeft - 2, t.yBottom, std::min(t.xRight, t.xLeft + box[TXTBOX_CONCAT].x + 2), t.yTop},
                ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
        DrawTextRgb(hps, title.c_str(), t, fore, -1, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    }
    WinEndPaint(hps);
    return nullptr;
}

MRESULT EXPENTRY ShadedBoxWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: return OnPaintBox(h);
    case kSink:
        if (HWND behind = LowestFramed(h)) WinSetWindowPos(h, behind, 0, 0, 0, 0, SWP_ZORDER);
        return nullptr;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
    case WM_HITTEST: return MRFROMLONG(HT_TRANSPARENT);  // clicks go to what lies beneath
    case WM_SETWINDOWPARAMS:
    case WM_PRESPARAMCHANGED: {
        MRESULT r = WinDefWindowProc(h, msg, mp1, mp2);
        WinInvalidateRect(h, nullptr, FALSE);
        return r;
    }
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

void Register() {
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("BpmccRadioButton", RadioButtonWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    os2::pm::AddClass("BpmccShadedBox", ShadedBoxWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
}

const bool registered = [] {
    Register();
    return true;
}();

}  // namespace

}  // namespace os2::dlg

BOOL APIENTRY BpmccInitialize(void) {
    // The classes are there from the library's load on; this keeps the entry's promise anyway.
    CLASSINFO ci{};
    if (!WinQueryClassInfo(0, WC_BPMCC_SHADEDBOX, &ci)) os2::dlg::Register();
    return TRUE;
}
