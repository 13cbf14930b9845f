// A presentation space: where drawing goes (a surface, the PS origin on it
// and the rectangles it may touch) and the drawing attributes. Window PSs
// are made by the window services; memory PSs draw into the bitmap set
// with GpiSetBitmap. One thread draws with a PS at a time; the mutex only
// keeps a stray second thread from corrupting it.
#pragma once
#include <cstddef>
#include "os2/pmgpi.h"
#include "os2/internal/HandleTable.h"
#include "os2/internal/Surface.h"
#include "os2/gpi/ColorTable.h"
#include "os2/gpi/Raster.h"
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace os2::spl {
struct PrinterDevice;
}

namespace os2::gpi {

struct Bitmap;
struct DeviceContext;
struct LogicalFont;
struct GlyphSet;

// The attributes GpiSavePS keeps and GpiRestorePS brings back.
struct PsAttributes {
    LONG color = CLR_DEFAULT;
    LONG backColor = CLR_DEFAULT;
    LONG mix = FM_DEFAULT;
    LONG backMix = BM_DEFAULT;
    LONG lineType = LINETYPE_DEFAULT;
    LONG pattern = PATSYM_DEFAULT;
    LONG charSet = LCID_DEFAULT;
    ULONG codePage = 0;          // 0: the process code page
    POINTL position{0, 0};       // current position
    ColorTable colors;
    std::optional<std::vector<RECTL>> clip;  // PS coordinates; none: no clipping of our own
    HRGN clipRegion = NULLHANDLE;            // the region set by GpiSetClipRegion
    FIXED charBoxCx = 0, charBoxCy = 0;      // GpiSetCharBox; 0: the font's own size
};

struct PresentationSpace {
    std::mutex mutex;
    Surface* surface = nullptr;   // null: a memory PS without a bitmap
    POINTL origin{0, 0};          // PS (0,0) in PM coordinates of the surface
    std::vector<RECTL> visible;   // PM surface coordinates; used when window PS
    bool windowPS = false;
    HWND window = NULLHANDLE;
    HDC dc = NULLHANDLE;
    bool ownsDC = false;          // the window PS's display DC, closed with it
    HBITMAP bitmapHandle = NULLHANDLE;
    std::shared_ptr<Bitmap> bitmap;
    // A PS of a printer context draws into its document, in world units of
    // unitsPerInch per inch from the bottom left of the printable area.
    std::shared_ptr<spl::PrinterDevice> printer;
    double unitsPerInch = 0;
    ULONG pageUnits = 0;  // PU_* it was created with

    PsAttributes attrs;
    std::vector<PsAttributes> saved;
    std::map<LONG, std::shared_ptr<LogicalFont>> fonts;  // by local id

    // An area being collected between GpiBeginArea and GpiEndArea.
    bool inArea = false;
    ULONG areaOptions = 0;
    std::vector<std::vector<POINTL>> figures;

    // The glyphs last drawn with, kept while font and code page stay.
    std::shared_ptr<const GlyphSet> glyphs;
    const LogicalFont* glyphsFont = nullptr;
    ULONG glyphsCodePage = 0;

    // Device clip rectangles, recomputed when anything above changes.
    std::vector<DeviceRect> deviceClip;
    bool clipDirty = true;

    const std::vector<DeviceRect>& Clip();
    void InvalidateClip() { clipDirty = true; }
    // PS coordinates to top-down surface pixels.
    int DeviceX(LONG x) const { return int(x + origin.x); }
    int DeviceY(LONG y) const { return surface->height - 1 - int(y + origin.y); }
    DeviceRect ToDevice(const RECTL& r) const;  // inclusive-exclusive PM rect
    LONG FromDeviceY(int row) const { return LONG(surface->height - 1 - row) - origin.y; }
    bool CanDraw() const { return surface != nullptr; }
};

HandleTable<PresentationSpace>& PresentationSpaces();

// Finds a PS and locks it for the length of a call; a window PS also holds
// the desktop's pixel lock, since other threads draw on the desktop too.
class PsLock {
public:
    explicit PsLock(HPS hps);
    PresentationSpace* operator->() const { return ps_.get(); }
    PresentationSpace& operator*() const { return *ps_; }
    explicit operator bool() const { return ps_ != nullptr; }
    std::shared_ptr<PresentationSpace> Shared() const { return ps_; }

private:
    std::shared_ptr<PresentationSpace> ps_;
    std::unique_lock<std::mutex> lock_;
    std::unique_lock<std::mutex> pixels_;
};

// Gives back the clip region and bitmap a PS holds (when it goes away).
void ReleasePsObjects(PresentationSpace& ps);

// Resolves the PS's colour attributes to 0xRRGGBB; false when invalid.
bool ResolveColor(const PresentationSpace& ps, LONG color, bool background, uint32_t* rgb);
uint32_t ForegroundRGB(const PresentationSpace& ps);
uint32_t BackgroundRGB(const PresentationSpace& ps);
LONG EffectiveMix(const PresentationSpace& ps);
LONG EffectiveBackMix(const PresentationSpace& ps);

}  // namespace os2::gpi
