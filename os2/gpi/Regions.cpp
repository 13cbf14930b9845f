// Region calls and the clip region, clip rectangles and clip box of a PS.
#include "os2/gpi/PresentationSpace.h"
#include "os2/gpi/Region.h"

using namespace os2;
using namespace os2::gpi;

namespace os2::gpi {

HandleTable<Region>& Regions() {
    // Built on the first call; C++ guarantees a single construction even when several threads
    // arrive together.
    static HandleTable<Region> table(0x30000001u);
    return table;
}

}  // namespace os2::gpi

namespace {

// The PS's drawable area in its own coordinates, for a PS without a clip
// region of its own.
RectList DrawableRects(PresentationSpace& ps) {
    RectList out;
    if (!ps.surface) return out;
    // Visible rectangles share the coordinate system of the origin, so subtracting it gives PS
    // coordinates: with an origin x of 100, a left edge of 120 becomes 20. They are normalized
    // because Complexity judges by the number of rectangles.
    if (ps.windowPS) {
        for (auto v : ps.visible) out.push_back({v.xLeft - ps.origin.x, v.yBottom - ps.origin.y, v.xRight - ps.origin.x, v.yTop - ps.origin.y});
        return NormalizeRects(out.data(), out.size());
    }
    out.push_back({-ps.origin.x, -ps.origin.y, ps.surface->width - ps.origin.x, ps.surface->height - ps.origin.y});
    return out;
}

// A clip area without limits: what intersecting and excluding start from.
const RECTL kEverything{-0x4000000, -0x4000000, 0x4000000, 0x4000000};

// Stores a new clip area and calls InvalidateClip, as any change to attrs.clip here must. If a
// region is selected as the clip region, the result is copied into it too, so that queries on its
// handle agree with the PS. The caller holds the PS lock; the region's mutex is taken after it,
// the same order as in GpiPaintRegion and GpiSetClipRegion.
void SetClip(PresentationSpace& ps, RectList rects) {
    ps.attrs.clip = std::move(rects);
    ps.InvalidateClip();
    if (auto region = Regions().Find(ps.attrs.clipRegion)) {
        std::lock_guard lock(region->mutex);
        region->rects = *ps.attrs.clip;
    }
}

}  // namespace

extern "C" {

HRGN APIENTRY GpiCreateRegion(HPS, LONG lCount, PRECTL arclRectangles) {
    // A count of 0 is valid, with or without an array, and makes an empty region.
    if (lCount < 0 || (lCount > 0 && !arclRectangles)) return RGN_ERROR;
    auto region = std::make_shared<Region>();
    region->rects = NormalizeRects(arclRectangles, size_t(lCount));
    return Regions().Add(region);
}

BOOL APIENTRY GpiDestroyRegion(HPS, HRGN hrgn) {
    auto region = Regions().Find(hrgn);
    // A region selected as a clip region cannot be destroyed. GpiSetClipRegion must first put
    // another region, or none, in its place. The calls that change a region make the same test.
    if (!region || region->clipOf.load()) return FALSE;
    Regions().Remove(hrgn);
    return TRUE;
}

BOOL APIENTRY GpiSetRegion(HPS, HRGN hrgn, LONG lCount, PRECTL arclRectangles) {
    auto region = Regions().Find(hrgn);
    if (!region || region->clipOf.load() || lCount < 0 || (lCount > 0 && !arclRectangles)) return FALSE;
    std::lock_guard lock(region->mutex);
    region->rects = NormalizeRects(arclRectangles, size_t(lCount));
    return TRUE;
}

// Copies each source under its own lock, combines the copies unlocked and only then locks the
// destination. No two region mutexes are held at once, so the destination may also be a source,
// and calls naming the same regions in opposite order cannot deadlock.
LONG APIENTRY GpiCombineRegion(HPS, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode) {
    auto dest = Regions().Find(hrgnDest), a = Regions().Find(hrgnSrc1);
    // CRGN_COPY has no second operand, so hrgnSrc2 is not looked at and may be any value.
    auto b = lMode == CRGN_COPY ? nullptr : Regions().Find(hrgnSrc2);
    if (!dest || !a || (lMode != CRGN_COPY && !b) || dest->clipOf.load()) return RGN_ERROR;
    // CombineRects treats an unknown mode as a copy, so bad modes have to be stopped here.
    if (lMode != CRGN_OR && lMode != CRGN_COPY && lMode != CRGN_XOR && lMode != CRGN_AND && lMode != CRGN_DIFF) return RGN_ERROR;
    RectList ra, rb;
    { std::lock_guard lock(a->mutex); ra = a->rects; }
    if (b) { std::lock_guard lock(b->mutex); rb = b->rects; }
    RectList result = CombineRects(ra, rb, lMode);
    std::lock_guard lock(dest->mutex);
    dest->rects = std::move(result);
    return Complexity(dest->rects);
}

LONG APIENTRY GpiEqualRegion(HPS, HRGN hrgnSrc1, HRGN hrgnSrc2) {
    auto a = Regions().Find(hrgnSrc1), b = Regions().Find(hrgnSrc2);
    if (!a || !b) return EQRGN_ERROR;
    RectList ra, rb;
    { std::lock_guard lock(a->mutex); ra = a->rects; }
    { std::lock_guard lock(b->mutex); rb = b->rects; }
    // Two areas are equal when no point belongs to just one of them, which is when their XOR is
    // empty.
    return CombineRects(ra, rb, CRGN_XOR).empty() ? EQRGN_EQUAL : EQRGN_NOTEQUAL;
}

BOOL APIENTRY GpiOffsetRegion(HPS, HRGN hrgn, PPOINTL pptlOffset) {
    auto region = Regions().Find(hrgn);
    if (!region || !pptlOffset || region->clipOf.load()) return FALSE;
    std::lock_guard lock(region->mutex);
    region->rects = OffsetRects(std::move(region->rects), pptlOffset->x, pptlOffset->y);
    return TRUE;
}

LONG APIENTRY GpiPtInRegion(HPS, HRGN hrgn, PPOINTL pptlPoint) {
    auto region = Regions().Find(hrgn);
    if (!region || !pptlPoint) return PRGN_ERROR;
    std::lock_guard lock(region->mutex);
    return PointInRects(region->rects, pptlPoint->x, pptlPoint->y) ? PRGN_INSIDE : PRGN_OUTSIDE;
}

LONG APIENTRY GpiRectInRegion(HPS, HRGN hrgn, PRECTL prclRect) {
    auto region = Regions().Find(hrgn);
    if (!region || !prclRect) return RRGN_ERROR;
    RectList rect{*prclRect}, rects;
    { std::lock_guard lock(region->mutex); rects = region->rects; }
    // Outside when nothing is shared, inside when nothing of the rectangle is left after taking
    // the region away, otherwise partial. For a region spanning x 0 to 10 and a rectangle spanning
    // 5 to 15 at the same height, 5 to 10 is shared and 10 to 15 is left, so the answer is
    // RRGN_PARTIAL.
    if (CombineRects(rect, rects, CRGN_AND).empty()) return RRGN_OUTSIDE;
    return CombineRects(rect, rects, CRGN_DIFF).empty() ? RRGN_INSIDE : RRGN_PARTIAL;
}

LONG APIENTRY GpiQueryRegionBox(HPS, HRGN hrgn, PRECTL prclBound) {
    auto region = Regions().Find(hrgn);
    if (!region || !prclBound) return RGN_ERROR;
    std::lock_guard lock(region->mutex);
    *prclBound = BoundingBox(region->rects);
    return Complexity(region->rects);
}

// Hands out the rectangles in portions. ircStart counts from 1, which is why 0 is refused, and crc
// is the room in prclRect. With crc = 4, a caller asks with ircStart 1, then 5, until crcReturned
// comes back below 4.
BOOL APIENTRY GpiQueryRegionRects(HPS, HRGN hrgn, PRECTL prclBound, PRGNRECT prgnrcControl, PRECTL prclRect) {
    auto region = Regions().Find(hrgn);
    if (!region || !prgnrcControl || prgnrcControl->ircStart == 0) return FALSE;
    RectList rects;
    { std::lock_guard lock(region->mutex); rects = region->rects; }
    // The bound cuts the rectangles instead of merely selecting them, so the caller gets only the
    // parts inside it.
    if (prclBound) rects = CombineRects(rects, {*prclBound}, CRGN_AND);
    // Bands are kept bottom first; the default direction lists them top first.
    if (prgnrcControl->ulDirection == RECTDIR_LFRT_TOPBOT || prgnrcControl->ulDirection == RECTDIR_RTLF_TOPBOT)
        std::stable_sort(rects.begin(), rects.end(), [](const RECTL& a, const RECTL& b) { return a.yTop > b.yTop; });
    prgnrcControl->crcReturned = 0;
    for (ULONG i = prgnrcControl->ircStart - 1; i < rects.size() && prgnrcControl->crcReturned < prgnrcControl->crc; ++i) {
        // A missing output array is an error only once there is a rectangle to store.
        if (!prclRect) return FALSE;
        prclRect[prgnrcControl->crcReturned++] = rects[i];
    }
    return TRUE;
}

LONG APIENTRY GpiPaintRegion(HPS hps, HRGN hrgn) {
    auto region = Regions().Find(hrgn);
    PsLock ps(hps);
    if (!ps || !region) return GPI_ERROR;
    if (!ps->CanDraw()) return GPI_OK;
    // Works on a copy so the region's mutex is not held while drawing. The rectangles do not
    // overlap, so a mix such as FM_XOR touches each pixel once.
    RectList rects;
    { std::lock_guard lock(region->mutex); rects = region->rects; }
    for (const auto& r : rects) FillDeviceRect(*ps->surface, ps->Clip(), ps->ToDevice(r), ForegroundRGB(*ps), EffectiveMix(*ps));
    return GPI_OK;
}

LONG APIENTRY GpiSetClipRegion(HPS hps, HRGN hrgn, PHRGN phrgnOld) {
    PsLock ps(hps);
    if (!ps) return RGN_ERROR;
    std::shared_ptr<Region> region;
    if (hrgn) {
        region = Regions().Find(hrgn);
        if (!region) return RGN_ERROR;
        HPS expected = 0;
        // Claims the region in one atomic step: it succeeds if no PS has it, and selecting it
        // again into the same PS is allowed. On failure the exchange stores the real owner in
        // expected, so a region held by another PS is told apart and refused.
        if (!region->clipOf.compare_exchange_strong(expected, hps) && expected != hps) return RGN_ERROR;
    }
    HRGN old = ps->attrs.clipRegion;
    // The old region is released only after the new one has been claimed, so a refused call leaves
    // the PS's clip as it was. Reselecting the same region must not clear its claim, hence the
    // comparison.
    if (old && old != hrgn)
        if (auto previous = Regions().Find(old)) previous->clipOf = 0;
    if (phrgnOld) *phrgnOld = old;
    ps->attrs.clipRegion = hrgn;
    if (region) {
        std::lock_guard lock(region->mutex);
        ps->attrs.clip = region->rects;
    } else {
        // No clip at all differs from an empty list: the first leaves the whole drawable area, the
        // second lets nothing through.
        ps->attrs.clip.reset();
    }
    ps->InvalidateClip();
    return ps->attrs.clip ? Complexity(*ps->attrs.clip) : RGN_RECT;
}

HRGN APIENTRY GpiQueryClipRegion(HPS hps) {
    PsLock ps(hps);
    return ps ? ps->attrs.clipRegion : HRGN_ERROR;
}

LONG APIENTRY GpiQueryClipBox(HPS hps, PRECTL prclBound) {
    PsLock ps(hps);
    if (!ps || !prclBound) return RGN_ERROR;
    RectList drawable = DrawableRects(*ps);
    // The clip may reach beyond the window or surface, so it is cut to the drawable area first. A
    // PS without a surface has an empty area and yields RGN_NULL.
    RectList area = ps->attrs.clip ? CombineRects(drawable, *ps->attrs.clip, CRGN_AND) : drawable;
    *prclBound = BoundingBox(area);
    return Complexity(area);
}

LONG APIENTRY GpiIntersectClipRectangle(HPS hps, PRECTL prclRectangle) {
    PsLock ps(hps);
    if (!ps || !prclRectangle) return RGN_ERROR;
    // A PS without a clip starts from kEverything, so the first intersection yields the given
    // rectangle itself. The stored area is not cut to the surface.
    RectList current = ps->attrs.clip ? *ps->attrs.clip : RectList{kEverything};
    SetClip(*ps, CombineRects(current, {*prclRectangle}, CRGN_AND));
    return Complexity(*ps->attrs.clip);
}

LONG APIENTRY GpiExcludeClipRectangle(HPS hps, PRECTL prclRectangle) {
    PsLock ps(hps);
    if (!ps || !prclRectangle) return RGN_ERROR;
    RectList current = ps->attrs.clip ? *ps->attrs.clip : RectList{kEverything};
    // Taking a rectangle out of kEverything leaves a frame around it: a band below, a left and a
    // right piece beside it, and a band above. The first exclusion therefore normally returns
    // RGN_COMPLEX.
    SetClip(*ps, CombineRects(current, {*prclRectangle}, CRGN_DIFF));
    return Complexity(*ps->attrs.clip);
}

}  // extern "C"
