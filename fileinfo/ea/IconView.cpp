// Icon values in the viewer: the icon data made into a pointer shown on
// the icon button 12018 (over the value field), and icon files imported
// into the selected icon EA. Every offset and size of the data was checked
// by IconImages against its length before anything here reads it.
#include "fileinfo/ea/EAViewer.h"
#include "fileinfo/ea/IconImage.h"
#include "shared/MsgBox.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/pmgpi.h"
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace tw::ea {
namespace {

// A bitmap of the image's bits, its colour table taken in either form.
HBITMAP MakeBitmap(HPS hps, const BYTE* data, const IconBitmap& b) {
    size_t entries = b.paletteBytes ? (b.cbFix == 12 ? b.paletteBytes / 3 : b.paletteBytes / 4) : 0;
    std::vector<BYTE> info(sizeof(BITMAPINFO2) + entries * sizeof(RGB2), 0);
    auto* bmi = reinterpret_cast<BITMAPINFO2*>(info.data());
    bmi->cbFix = 64;
    bmi->cx = b.cx;
    bmi->cy = b.cy;
    bmi->cPlanes = 1;
    bmi->cBitCount = b.bitCount;
    const BYTE* table = data + b.infoAt + b.cbFix;
    for (size_t i = 0; i < entries; ++i) {
        const BYTE* e = table + i * (b.cbFix == 12 ? 3 : 4);
        bmi->argbColor[i] = RGB2{e[0], e[1], e[2], 0};
    }
    BITMAPINFOHEADER2 header{};
    std::memcpy(&header, bmi, sizeof header);
    return GpiCreateBitmap(hps, &header, CBM_INIT, const_cast<BYTE*>(data + b.bitsAt), bmi);
}

}  // namespace

HPOINTER CreateIconPointer(HWND window, const void* iconData, USHORT size, USHORT width) {
    auto* data = static_cast<const BYTE*>(iconData);
    if (!data || size < kFileHeader) return 0;
    std::vector<IconImage> images = IconImages(data, size);
    int chosen = ChooseIconImage(images, width);
    if (chosen < 0) return 0;
    const IconImage& image = images[size_t(chosen)];
    HPS hps = WinGetPS(window ? window : HWND_DESKTOP);
    POINTERINFO pi{};
    pi.fPointer = image.type == kPointerMono || image.type == kPointerColor;
    pi.hbmPointer = MakeBitmap(hps, data, image.mask);
    if (image.hasColor) pi.hbmColor = MakeBitmap(hps, data, image.color);
    HPOINTER pointer = pi.hbmPointer ? WinCreatePointerIndirect(HWND_DESKTOP, &pi) : 0;
    if (pi.hbmPointer) GpiDeleteBitmap(pi.hbmPointer);
    if (pi.hbmColor) GpiDeleteBitmap(pi.hbmColor);
    WinReleasePS(hps);
    return pointer;
}

HPOINTER ShowIconValue(HWND dlg, const void* iconData, USHORT length) {
    ViewerState& v = V();
    v.shown = {0, 0, true};  // an import replaces the icon entry's data
    if (v.iconPointer) WinDestroyPointer(v.iconPointer);
    v.iconPointer = CreateIconPointer(v.iconButton, iconData, length, USHORT(WinQuerySysValue(HWND_DESKTOP, SV_CXICON)));
    BTNCDATA cd{sizeof(BTNCDATA), 0, 0, v.iconPointer};
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CTLDATA;
    wp.cbCtlData = sizeof cd;
    wp.pCtlData = &cd;
    WinSendMsg(v.iconButton, WM_SETWINDOWPARAMS, MPFROMP(&wp), MPVOID);
    WinSetWindowText(v.iconButton, "Import/nIcon");
    WinShowWindow(v.valueField, FALSE);
    WinShowWindow(v.iconButton, TRUE);
    SetStatus(dlg, v.iconPointer ? "Icon data." : "The icon data cannot be shown.");
    return v.iconPointer;
}

BOOL ImportIconFile(HWND dlg, PCSZ path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetStatus(dlg, Format("Cannot read %s", path));
        return FALSE;
    }
    // Read one byte past the limit so that a longer file is seen as such.
    std::vector<BYTE> bytes;
    bytes.reserve(65536);
    char chunk[8192];
    while (in.read(chunk, sizeof chunk) || in.gcount()) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > kMaxValue - 4) break;
    }
    if (bytes.size() > kMaxValue - 4) {
        SetStatus(dlg, "Data exceeds buffer size!");
        BeepOption(880, 50);
        return FALSE;
    }
    if (IconImages(bytes.data(), bytes.size()).empty()) {
        SetStatus(dlg, "The file holds no icon.");
        return FALSE;
    }
    return UpdateFeaData(dlg, bytes.data(), USHORT(bytes.size()));
}

}  // namespace tw::ea
