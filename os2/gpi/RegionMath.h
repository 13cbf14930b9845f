// Region arithmetic on lists of rectangles (inclusive-exclusive, y up), for
// region objects and clip areas. The window system's region does the work:
// results are bands of non-overlapping rectangles, bottom band first, with
// equal neighbouring bands merged, so that equal areas give equal lists.
#pragma once
#include "os2/pmtypes.h"
#include <cstddef>
#include <vector>

namespace os2::gpi {

using RectList = std::vector<RECTL>;

RectList CombineRects(const RectList& a, const RectList& b, LONG mode);  // CRGN_* mode
RectList NormalizeRects(const RECTL* rects, size_t count);
RECTL BoundingBox(const RectList& rects);  // all zero when empty
LONG Complexity(const RectList& rects);     // RGN_NULL, RGN_RECT, RGN_COMPLEX
RectList OffsetRects(RectList rects, LONG dx, LONG dy);
bool PointInRects(const RectList& rects, LONG x, LONG y);

}  // namespace os2::gpi
