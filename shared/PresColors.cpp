// SetFgndBkgdColor, SetPresColor and SetHiliteColor: colours of a window as
// presentation parameters in RGB.
#include "shared/PresColors.h"
#include "os2/pmgpi.h"

namespace {

// A presentation space of the window switched to RGB for the time of a
// change; empty when the window has none.
class RgbSpace {
public:
    explicit RgbSpace(HWND hwnd) : hps_(hwnd ? WinGetPS(hwnd) : 0) {
        if (hps_) GpiCreateLogColorTable(hps_, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    }
    ~RgbSpace() {
        if (hps_) WinReleasePS(hps_);
    }
    explicit operator bool() const { return hps_ != 0; }

private:
    HPS hps_;
};

BOOL SetRgb(HWND hwnd, ULONG id, ULONG rgb) { return WinSetPresParam(hwnd, id, sizeof rgb, &rgb); }

}  // namespace

void SetPresColor(HWND hwnd, ULONG idPresParam, ULONG rgb) {
    if (RgbSpace ps(hwnd); ps) SetRgb(hwnd, idPresParam, rgb);
}

void SetHiliteColor(HWND hwnd, ULONG rgbFore, ULONG rgbBack) {
    RgbSpace ps(hwnd);
    if (!ps) return;
    SetRgb(hwnd, PP_HILITEFOREGROUNDCOLOR, rgbFore);
    SetRgb(hwnd, PP_HILITEBACKGROUNDCOLOR, rgbBack);
}

extern "C" BOOL APIENTRY SetFgndBkgdColor(HWND hwnd, ULONG rgbFore, ULONG rgbBack) {
    RgbSpace ps(hwnd);
    if (!ps) return FALSE;
    SetRgb(hwnd, PP_FOREGROUNDCOLOR, rgbFore);
    return SetRgb(hwnd, PP_BACKGROUNDCOLOR, rgbBack);
}
