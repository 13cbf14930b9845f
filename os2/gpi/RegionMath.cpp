// Rectangle lists of region objects and clip areas, on the window system's
// region, so that what a window is told to paint and what its PS may paint
// are worked out by the same arithmetic.
#include "os2/gpi/RegionMath.h"
#include "os2/pm/Region.h"
#include "os2/pmgpi.h"

namespace os2::gpi {

RectList CombineRects(const RectList& a, const RectList& b, LONG mode) {
    pm::Region result(a);
    pm::Region other(b);
    switch (mode) {
    case CRGN_OR: result.Add(other); break;
    case CRGN_AND: result.Intersect(other); break;
    case CRGN_XOR: result.Xor(other); break;
    case CRGN_DIFF: result.Subtract(other); break;
    default: break;  // CRGN_COPY
    }
    return result.Rects();
}

RectList NormalizeRects(const RECTL* rects, size_t count) { return pm::Region(RectList(rects, rects + count)).Rects(); }

RECTL BoundingBox(const RectList& rects) { return pm::Region(rects).Bounds(); }

LONG Complexity(const RectList& rects) {
    return rects.empty() ? RGN_NULL : rects.size() == 1 ? RGN_RECT : RGN_COMPLEX;
}

RectList OffsetRects(RectList rects, LONG dx, LONG dy) {
    for (auto& r : rects) r = pm::Offset(r, dx, dy);
    return rects;
}

bool PointInRects(const RectList& rects, LONG x, LONG y) { return pm::Region(rects).Contains(x, y); }

}  // namespace os2::gpi
