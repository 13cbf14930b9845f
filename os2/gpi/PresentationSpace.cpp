/*
 * Holds the table of presentation spaces, locks them for calls, and works out where each may draw.
 * The window services create, update and destroy window PSs here from a WindowPSInfo. New surface
 * data only marks the clip as dirty; Clip() turns the visible and clip rectangles into device
 * rectangles when they are next asked for.
 */
#include "os2/gpi/PresentationSpace.h"
#include "os2/gpi/Bitmap.h"
#include "os2/gpi/Region.h"
#include "os2/internal/Display.h"
#include "os2/internal/WindowPS.h"
#include <algorithm>

namespace os2::gpi {

// Handles of the different kinds of object start apart, so that a handle
// of one kind passed for another is refused instead of reaching an object.
HandleTable<PresentationSpace>& PresentationSpaces() {
    static HandleTable<PresentationSpace> table(0x10000001u);
    return table;
}

// Takes the PS's mutex first and the desktop's pixel lock second; code that needs both must keep
// this order or risk a deadlock. Neither mutex is recursive, so a thread must not lock the same PS
// twice. The shared pointer keeps the PS alive even if its handle is removed during the call.
PsLock::PsLock(HPS hps) : ps_(PresentationSpaces().Find(hps)) {
    if (!ps_) return;
    lock_ = std::unique_lock(ps_->mutex);
    if (ps_->windowPS) pixels_ = std::unique_lock(DesktopPixelsLock());
}

// Far-off coordinates are held to a range where the sums cannot overflow.
static int Clamp(int64_t v) { return int(std::clamp<int64_t>(v, -0x40000000, 0x40000000)); }

// Flips PM's upward y to top-down rows. On a surface 100 high with origin.y 10, a rectangle from
// yBottom 0 to yTop 20 covers rows 70 up to, but not including, 90.
DeviceRect PresentationSpace::ToDevice(const RECTL& r) const {
    int64_t h = surface ? surface->height : 0;
    return {Clamp(int64_t(r.xLeft) + origin.x), Clamp(h - (int64_t(r.yTop) + origin.y)), Clamp(int64_t(r.xRight) + origin.x),
            Clamp(h - (int64_t(r.yBottom) + origin.y))};
}

// Code that changes the surface, the origin, the visible rectangles or attrs.clip must call
// InvalidateClip, or the old list is used again. Without a surface the list is empty.
const std::vector<DeviceRect>& PresentationSpace::Clip() {
    if (!clipDirty) return deviceClip;
    deviceClip.clear();
    clipDirty = false;
    if (!surface) return deviceClip;
    DeviceRect whole{0, 0, surface->width, surface->height};
    std::vector<DeviceRect> base;
    if (windowPS) {
        for (const auto& v : visible) {
            int h = surface->height;
            // Visible rectangles are already in surface coordinates, so the origin is not added as
            // ToDevice does for attrs.clip.
            DeviceRect d{int(v.xLeft), int(h - v.yTop), int(v.xRight), int(h - v.yBottom)};
            d = d.Intersect(whole);
            if (!d.Empty()) base.push_back(d);
        }
    } else {
        base.push_back(whole);
    }
    if (!attrs.clip) {
        deviceClip = std::move(base);
        return deviceClip;
    }
    // Each clip rectangle is cut with each base rectangle. A clip that is present but has no
    // rectangles leaves nothing to draw on, unlike an absent clip, which leaves the base as it is.
    for (const auto& c : *attrs.clip) {
        DeviceRect dc = ToDevice(c);
        for (const auto& b : base) {
            DeviceRect r = b.Intersect(dc);
            if (!r.Empty()) deviceClip.push_back(r);
        }
    }
    return deviceClip;
}

bool ResolveColor(const PresentationSpace& ps, LONG color, bool background, uint32_t* rgb) {
    return ps.attrs.colors.Resolve(color, background, rgb);
}

uint32_t ForegroundRGB(const PresentationSpace& ps) {
    uint32_t rgb = 0;
    // A colour that does not resolve is replaced by the default colour instead of failing the
    // drawing call.
    if (!ps.attrs.colors.Resolve(ps.attrs.color, false, &rgb)) ps.attrs.colors.Resolve(CLR_DEFAULT, false, &rgb);
    return rgb;
}

uint32_t BackgroundRGB(const PresentationSpace& ps) {
    uint32_t rgb = 0xFFFFFF;
    if (!ps.attrs.colors.Resolve(ps.attrs.backColor, true, &rgb)) ps.attrs.colors.Resolve(CLR_DEFAULT, true, &rgb);
    return rgb;
}

LONG EffectiveMix(const PresentationSpace& ps) { return ps.attrs.mix == FM_DEFAULT ? FM_OVERPAINT : ps.attrs.mix; }
LONG EffectiveBackMix(const PresentationSpace& ps) { return ps.attrs.backMix == BM_DEFAULT ? BM_LEAVEALONE : ps.attrs.backMix; }

// Clears the back links in the region and the bitmap before dropping them, since either can
// outlive the PS and would otherwise still name it as its user.
void ReleasePsObjects(PresentationSpace& ps) {
    if (ps.attrs.clipRegion)
        if (auto region = Regions().Find(ps.attrs.clipRegion)) region->clipOf = 0;
    ps.attrs.clipRegion = NULLHANDLE;
    if (ps.bitmap) ps.bitmap->selectedIn = 0;
    ps.bitmap.reset();
    ps.bitmapHandle = NULLHANDLE;
}

// The caller holds the PS's lock, or the PS is not yet in the table.
static void ApplyWindowInfo(PresentationSpace& ps, const WindowPSInfo& info) {
    ps.surface = info.surface;
    ps.origin = info.origin;
    ps.visible = info.visible;
    ps.window = info.window;
    ps.windowPS = true;
    ps.InvalidateClip();
}

}  // namespace os2::gpi

namespace os2 {

using namespace gpi;

HPS CreateWindowPS(const WindowPSInfo& info) {
    auto ps = std::make_shared<PresentationSpace>();
    // The PS is filled in before it gets a handle, so other threads cannot find it half made. The
    // DC's link back to it has to wait until that handle exists.
    ApplyWindowInfo(*ps, info);
    auto dc = std::make_shared<DeviceContext>();
    dc->type = OD_DIRECT;
    dc->display = true;
    ps->dc = DeviceContexts().Add(dc);
    ps->ownsDC = true;
    HPS hps = PresentationSpaces().Add(ps);
    dc->ps = hps;
    return hps;
}

void UpdateWindowPS(HPS hps, const WindowPSInfo& info) {
    PsLock ps(hps);
    if (ps && ps->windowPS) ApplyWindowInfo(*ps, info);
}

void DestroyWindowPS(HPS hps) {
    // Removing the handle first keeps new calls from finding the PS, and taking the mutex then
    // waits for a call still running. The lock is declared after the pointer, so the mutex is
    // released before the PS can be freed.
    auto ps = PresentationSpaces().Remove(hps);
    if (!ps) return;
    std::lock_guard lock(ps->mutex);
    ReleasePsObjects(*ps);
    if (ps->ownsDC) DeviceContexts().Remove(ps->dc);
}

}  // namespace os2
