// Device contexts and the creation of presentation spaces on them, with
// the display's capabilities that DevQueryCaps reports.
#include "os2/gpi/Bitmap.h"
#include "os2/gpi/PresentationSpace.h"
#include "os2/spl/PrinterHooks.h"

namespace os2::gpi {

HandleTable<DeviceContext>& DeviceContexts() {
    static HandleTable<DeviceContext> table(0x20000001u);
    return table;
}

// The display's capabilities. Font resolution 96 x 96 is the resolution
// the bitmap fonts are made for, so that GpiQueryFonts' device resolution
// matches them.
static LONG DisplayCap(LONG index) {
    // The sizes agree with each other: 48 rows of 16 pixels make 768, and 128 columns of 8 make
    // 1024. Change them together.
    switch (index) {
    case CAPS_FAMILY: return 0;
    case CAPS_TECHNOLOGY: return 1;  // raster display
    case CAPS_HEIGHT: return 768;
    case CAPS_WIDTH: return 1024;
    case CAPS_HEIGHT_IN_CHARS: return 48;
    case CAPS_WIDTH_IN_CHARS: return 128;
    case CAPS_VERTICAL_RESOLUTION:
    // 96 pixels per 0.0254 metre is 3779.5, rounded up.
    case CAPS_HORIZONTAL_RESOLUTION: return 3780;  // pixels per metre at 96 dpi
    case CAPS_CHAR_HEIGHT: return 16;
    case CAPS_CHAR_WIDTH: return 8;
    case CAPS_SMALL_CHAR_HEIGHT: return 12;
    case CAPS_SMALL_CHAR_WIDTH: return 6;
    case CAPS_COLORS: return 16777216;
    case CAPS_COLOR_PLANES: return 1;
    case CAPS_COLOR_BITCOUNT: return 24;
    case CAPS_COLOR_TABLE_SUPPORT: return 1;
    case CAPS_MOUSE_BUTTONS: return 3;
    case CAPS_FOREGROUND_MIX_SUPPORT: return 0x1F;
    case CAPS_BACKGROUND_MIX_SUPPORT: return 0x0F;
    case CAPS_BITMAP_FORMATS: return 4;
    case CAPS_RASTER_CAPS: return 0x0F;
    case CAPS_PHYS_COLORS: return 16777216;
    case CAPS_COLOR_INDEX: return 15;
    case CAPS_GRAPHICS_CHAR_WIDTH: return 8;
    case CAPS_GRAPHICS_CHAR_HEIGHT: return 16;
    case CAPS_HORIZONTAL_FONT_RES:
    case CAPS_VERTICAL_FONT_RES: return 96;
    // An unknown index reads as 0 instead of failing, so DevQueryCaps can fill a range that has
    // gaps in it.
    default: return 0;
    }
}

// Call with the PS locked. The bitmap's selectedIn mark is cleared while the PS still holds its
// reference; afterwards the bitmap is free to be selected elsewhere. A window PS keeps its
// surface, since that does not come from the bitmap.
static void ReleaseBitmap(PresentationSpace& ps) {
    if (ps.bitmap) ps.bitmap->selectedIn = 0;
    ps.bitmap.reset();
    ps.bitmapHandle = NULLHANDLE;
    if (!ps.windowPS) ps.surface = nullptr;
    ps.InvalidateClip();
}

}  // namespace os2::gpi

using namespace os2;
using namespace os2::gpi;

extern "C" {

HDC APIENTRY DevOpenDC(HAB, LONG lType, PCSZ, LONG lCount, PDEVOPENDATA pdopData, HDC) {
    if (lType != OD_MEMORY && lType != OD_INFO && lType != OD_DIRECT && lType != OD_QUEUED) return DEV_ERROR;
    auto dc = std::make_shared<DeviceContext>();
    dc->type = lType;
    // Only these two types get a printer. Memory and direct contexts leave it null, which makes
    // DevQueryCaps answer with the display's values.
    if (lType == OD_INFO || lType == OD_QUEUED) {
        dc->printer = spl::OpenPrinterContext(lType, lCount, pdopData);
        if (!dc->printer) return DEV_ERROR;
    }
    return DeviceContexts().Add(dc);
}

HMF APIENTRY DevCloseDC(HDC hdc) {
    auto dc = DeviceContexts().Find(hdc);
    if (!dc || dc->display) return DEV_ERROR;
    // The PS outlives its device context: it is only detached here, and its handle can be
    // associated again later. The lock is tested because the PS may have gone since its handle was
    // read.
    if (HPS hps = dc->ps.load()) {
        PsLock ps(hps);
        if (ps) { ps->dc = NULLHANDLE; ps->printer.reset(); ReleaseBitmap(*ps); }
    }
    DeviceContexts().Remove(hdc);
    return DEV_OK;
}

BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
    auto dc = DeviceContexts().Find(hdc);
    if (!dc || lStart < 0 || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
    // The presence of a printer, not the type, decides who answers.
    for (LONG i = 0; i < lCount; ++i) alArray[i] = dc->printer ? spl::PrinterCap(*dc->printer, lStart + i) : DisplayCap(lStart + i);
    return TRUE;
}

HPS APIENTRY GpiCreatePS(HAB, HDC hdc, PSIZEL, ULONG flOptions) {
    std::shared_ptr<DeviceContext> dc;
    // Without GPIA_ASSOC the hdc is ignored and the PS starts with no device. A device context
    // serves one PS at a time, so one already taken is refused.
    if (flOptions & GPIA_ASSOC) {
        dc = DeviceContexts().Find(hdc);
        if (!dc || dc->ps.load()) return GPI_ERROR;
    }
    auto ps = std::make_shared<PresentationSpace>();
    ps->dc = dc ? hdc : NULLHANDLE;
    // These bits are kept because GpiAssociate passes them to AttachPrinter when a printer is
    // joined later.
    ps->pageUnits = flOptions & 0x1C;
    // The printer is attached before Add, while no other thread can find the PS by handle.
    if (dc && dc->printer) spl::AttachPrinter(*ps, dc->printer, flOptions);
    HPS hps = PresentationSpaces().Add(ps);
    if (dc) dc->ps = hps;
    return hps;
}

BOOL APIENTRY GpiDestroyPS(HPS hps) {
    auto shared = PresentationSpaces().Find(hps);
    if (!shared || shared->windowPS) return FALSE;
    {
        std::lock_guard lock(shared->mutex);
        // Clearing the back link lets the device context take another PS. The inner scope gives up
        // the PS mutex before Remove, and shared keeps the object alive until the function
        // returns.
        if (auto dc = DeviceContexts().Find(shared->dc)) dc->ps = 0;
        ReleasePsObjects(*shared);
    }
    PresentationSpaces().Remove(hps);
    return TRUE;
}

BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc) {
    PsLock ps(hps);
    if (!ps || ps->windowPS) return FALSE;
    // Detaching clears the link on both sides, so that the PS and the device context can each be
    // associated anew.
    if (hdc == NULLHANDLE) {
        if (auto dc = DeviceContexts().Find(ps->dc)) dc->ps = 0;
        ps->dc = NULLHANDLE;
        ps->printer.reset();
        ReleaseBitmap(*ps);
        return TRUE;
    }
    auto dc = DeviceContexts().Find(hdc);
    // Both sides must be unattached. To change devices, a program first associates the PS with
    // NULLHANDLE.
    if (!dc || dc->ps.load() || ps->dc) return FALSE;
    dc->ps = hps;
    ps->dc = hdc;
    if (dc->printer) spl::AttachPrinter(*ps, dc->printer, ps->pageUnits);
    return TRUE;
}

HDC APIENTRY GpiQueryDevice(HPS hps) {
    PsLock ps(hps);
    return ps ? ps->dc : HDC(-1);
}

LONG APIENTRY GpiSavePS(HPS hps) {
    PsLock ps(hps);
    if (!ps) return GPI_ERROR;
    // Only the attributes are saved, not the bitmap or an open area. The id returned is the depth
    // of the stack, so the first save gives 1.
    ps->saved.push_back(ps->attrs);
    return LONG(ps->saved.size());
}

BOOL APIENTRY GpiRestorePS(HPS hps, LONG lPSid) {
    PsLock ps(hps);
    if (!ps || lPSid == 0) return FALSE;
    // A negative id counts back from the newest save: with three saved, -1 gives level 3 and -3
    // gives level 1.
    LONG level = lPSid > 0 ? lPSid : LONG(ps->saved.size()) + 1 + lPSid;
    if (level < 1 || level > LONG(ps->saved.size())) return FALSE;
    ps->attrs = ps->saved[size_t(level - 1)];
    // The restored level is dropped along with the newer ones. Restoring level 2 of 3 leaves one
    // save.
    ps->saved.resize(size_t(level - 1));
    ps->InvalidateClip();
    return TRUE;
}

BOOL APIENTRY GpiResetPS(HPS hps, ULONG) {
    PsLock ps(hps);
    if (!ps) return FALSE;
    // An open area is abandoned without being drawn. The device and the selected bitmap stay.
    ps->attrs = PsAttributes{};
    ps->saved.clear();
    ps->inArea = false;
    ps->figures.clear();
    ps->InvalidateClip();
    return TRUE;
}

BOOL APIENTRY GpiErase(HPS hps) {
    PsLock ps(hps);
    if (!ps) return FALSE;
    if (!ps->CanDraw()) return TRUE;
    // White stays in force when Resolve fails, as it does for an empty table in index mode.
    uint32_t rgb = 0xFFFFFF;
    ps->attrs.colors.Resolve(CLR_BACKGROUND, true, &rgb);
    FillDeviceRect(*ps->surface, ps->Clip(), {0, 0, ps->surface->width, ps->surface->height}, rgb, FM_OVERPAINT);
    return TRUE;
}

}  // extern "C"
