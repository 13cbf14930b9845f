// System values (WinQuerySysValue) and system colours (WinQuerySysColor).
#include "os2/pm/WindowSystem.h"
#include "os2/internal/Display.h"
#if __has_include("os2/internal/SysColors.h")
#include "os2/internal/SysColors.h"
// Compiles in the part of InitColors that offers these colours to the code behind SysColors.h.
#define TW_HAVE_SYSCOLORS 1
#endif

namespace os2::pm {

namespace {
// Sizes chosen for today's screens: PM's proportions at a 96-dpi desktop.
LONG sysValues[SV_CSYSVALUES] = {};
// Read and written under the tree lock, which both callers of InitSysValues hold.
bool sysValuesSet = false;

// Fills the table on first use. Whoever reads or writes the table calls this first, or the
// defaults would later overwrite a value already set. Values not named here stay 0.
void InitSysValues() {
    if (sysValuesSet) return;
    sysValuesSet = true;
    auto& v = sysValues;
    // Times and rates are in milliseconds, sizes in pixels.
    v[SV_DBLCLKTIME] = 500;
    v[SV_CXDBLCLK] = 4;
    v[SV_CYDBLCLK] = 4;
    v[SV_CXSIZEBORDER] = 4;
    v[SV_CYSIZEBORDER] = 4;
    v[SV_ALARM] = 1;
    v[SV_CURSORRATE] = 500;
    v[SV_FIRSTSCROLLRATE] = 200;
    v[SV_SCROLLRATE] = 50;
    v[SV_CXVSCROLL] = 16;
    v[SV_CYHSCROLL] = 16;
    v[SV_CYVSCROLLARROW] = 16;
    v[SV_CXHSCROLLARROW] = 16;
    v[SV_CXBORDER] = 1;
    v[SV_CYBORDER] = 1;
    v[SV_CXDLGFRAME] = 3;
    v[SV_CYDLGFRAME] = 3;
    v[SV_CYTITLEBAR] = 20;
    v[SV_CYVSLIDER] = 12;
    v[SV_CXHSLIDER] = 12;
    v[SV_CXMINMAXBUTTON] = 20;
    v[SV_CYMINMAXBUTTON] = 20;
    v[SV_CYMENU] = 20;
    v[SV_CXICON] = 32;
    v[SV_CYICON] = 32;
    v[SV_CXPOINTER] = 32;
    v[SV_CYPOINTER] = 32;
    v[SV_CMOUSEBUTTONS] = 3;
    v[SV_CTIMERS] = 1000;
    v[SV_MOUSEPRESENT] = 1;
    v[SV_CXALIGN] = 1;
    v[SV_CYALIGN] = 1;
    v[SV_CXMOTIONSTART] = 4;
    v[SV_CYMOTIONSTART] = 4;
}

// Indexed by colour id minus SYSCLR_SHADOWHILITEBGND, so the order must follow the ids: -50 is at
// index 0 (0x808080), -30 at index 20 (0x000080). Each value is 0xRRGGBB.
const ULONG defaultColors[SYSCLR_CSYSCOLORS] = {
    // SYSCLR_SHADOWHILITEBGND (-50) ... SYSCLR_HELPHILITE (-10)
    0x808080, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x808080, 0xFFFFFF, 0x808080, 0xCCCCCC, 0xFFFFCC, 0xFFFFFF,
    0xCCCCCC, 0x808080, 0x000000, 0xCCCCCC, 0x808080, 0x000000, 0xCCCCCC, 0xFFFFFF, 0x808080, 0xCCCCCC,
    0x000080, 0x808080, 0xFFFFFF, 0x000000, 0x000000, 0xCCCCCC, 0x008080, 0x000080, 0xCCCCCC, 0xCCCCCC,
    0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xCCCCCC, 0xCCCCCC, 0xFFFFFF, 0xFFFFFF, 0x000080,
    0x008080,
};
// Atomic because SysColorRgb reads them without the tree lock.
std::atomic<ULONG> colors[SYSCLR_CSYSCOLORS];
std::once_flag colorsOnce;

void InitColors() {
    std::call_once(colorsOnce, [] {
        for (int i = 0; i < SYSCLR_CSYSCOLORS; ++i) colors[i] = defaultColors[i];
#ifdef TW_HAVE_SYSCOLORS
        // The lookup goes through SysColorRgb, which enters InitColors again. It must therefore
        // not be called before this call_once has finished, or the thread would wait for itself.
        os2::SetSysColorLookup([](LONG c, ULONG* rgb) {
            if (c < SYSCLR_SHADOWHILITEBGND || c > SYSCLR_HELPHILITE) return false;
            *rgb = SysColorRgb(c);
            return true;
        });
#endif
    });
}
}  // namespace

// Screen sizes are asked of the display on each call and never come from the table, so they follow
// a change of the desktop. An index out of range gives 0 without setting an error.
ULONG SysValue(LONG index) {
    TreeGuard g(TreeLock());
    InitSysValues();
    if (index == SV_CXSCREEN || index == SV_CXFULLSCREEN) return ULONG(CurrentDisplay().Desktop().width);
    if (index == SV_CYSCREEN || index == SV_CYFULLSCREEN) return ULONG(CurrentDisplay().Desktop().height);
    if (index < 0 || index >= SV_CSYSVALUES) return 0;
    return ULONG(sysValues[index]);
}

// Stores without telling anyone; WinSetSysValue adds the broadcast. An index out of range is
// ignored.
void SetSysValueInternal(LONG index, LONG value) {
    TreeGuard g(TreeLock());
    InitSysValues();
    if (index >= 0 && index < SV_CSYSVALUES) sysValues[index] = value;
}

ULONG SysColorRgb(LONG sysclr) {
    InitColors();
    // The check must come before the subtraction below, which would otherwise index outside the
    // table.
    if (sysclr < SYSCLR_SHADOWHILITEBGND || sysclr > SYSCLR_HELPHILITE) return 0;
    return colors[sysclr - SYSCLR_SHADOWHILITEBGND];
}

}  // namespace os2::pm

using namespace os2::pm;

LONG APIENTRY WinQuerySysValue(HWND, LONG iSysValue) {
    if (iSysValue < 0 || iSysValue >= SV_CSYSVALUES) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0; }
    return LONG(SysValue(iSysValue));
}

BOOL APIENTRY WinSetSysValue(HWND, LONG iSysValue, LONG lValue) {
    if (iSysValue < 0 || iSysValue >= SV_CSYSVALUES || iSysValue == SV_CXSCREEN || iSysValue == SV_CYSCREEN) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    SetSysValueInternal(iSysValue, lValue);
    // The two parameters are the first and last changed value, here the same one. The message is
    // posted, so the caller does not wait for the frames.
    WinBroadcastMsg(HWND_DESKTOP, WM_SYSVALUECHANGED, MPFROMLONG(iSysValue), MPFROMLONG(iSysValue), BMSG_POST | BMSG_FRAMEONLY);
    return TRUE;
}

LONG APIENTRY WinQuerySysColor(HWND, LONG clr, LONG) {
    if (clr < SYSCLR_SHADOWHILITEBGND || clr > SYSCLR_HELPHILITE) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return 0; }
    return LONG(SysColorRgb(clr));
}

// Sets cclr consecutive colours from clrFirst on: -30 with three values sets -30, -29 and -28. A
// null array is accepted only with a count of 0; the broadcast and repaint still follow then.
BOOL APIENTRY WinSetSysColors(HWND, ULONG, ULONG, LONG clrFirst, ULONG cclr, const LONG* pclr) {
    if (!pclr && cclr) return FALSE;
    InitColors();
    for (ULONG i = 0; i < cclr; ++i) {
        LONG c = clrFirst + LONG(i);
        if (c < SYSCLR_SHADOWHILITEBGND || c > SYSCLR_HELPHILITE) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return FALSE; }
        // Keeps the three colour bytes only: 0xFF123456 is stored as 0x123456.
        colors[c - SYSCLR_SHADOWHILITEBGND] = ULONG(pclr[i]) & 0xFFFFFF;
    }
    WinBroadcastMsg(HWND_DESKTOP, WM_SYSCOLORCHANGE, MPVOID, MPVOID, BMSG_POST | BMSG_DESCENDANTS);
    {
        TreeGuard g(TreeLock());
        // A square of 1048576 pixels a side stands for the whole desktop, so everything is painted
        // again in the new colours.
        InvalidateDesktopArea(RECTL{0, 0, 1 << 20, 1 << 20});
    }
    return TRUE;
}
