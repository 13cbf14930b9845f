#include "RegionMath.h"
#include "os2/pmgpi.h"
#include <algorithm>

namespace os2::gpi {

namespace {

struct Interval { LONG x0, x1; };

bool Keep(LONG mode, bool inA, bool inB) {
    switch (mode) {
    case CRGN_OR: return inA || inB;
    case CRGN_AND: return inA && inB;
    case CRGN_XOR: return inA != inB;
    case CRGN_DIFF: return inA && !inB;
    default: return inA;  // CRGN_COPY
    }
}

bool Empty(const RECTL& r) { return r.xLeft >= r.xRight || r.yBottom >= r.yTop; }

bool Covers(const RectList& rects, LONG x0, LONG x1, LONG y0, LONG y1) {
    for (const auto& r : rects)
        if (r.xLeft <= x0 && r.xRight >= x1 && r.yBottom <= y0 && r.yTop >= y1) return true;
    return false;
}

}  // namespace

RectList CombineRects(const RectList& a, const RectList& b, LONG mode) {
    std::vector<LONG> ys, xs;
    for (const RectList* list : {&a, &b})
        for (const auto& r : *list) {
            if (Empty(r)) continue;
            ys.push_back(r.yBottom); ys.push_back(r.yTop);
            xs.push_back(r.xLeft); xs.push_back(r.xRight);
        }
    std::sort(ys.begin(), ys.end()); ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(xs.begin(), xs.end()); xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    RectList out;
    std::vector<Interval> previous;
    size_t previousStart = 0;  // index in out of the previous band's rectangles
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        LONG y0 = ys[i], y1 = ys[i + 1];
        std::vector<Interval> band;
        for (size_t j = 0; j + 1 < xs.size(); ++j) {
            LONG x0 = xs[j], x1 = xs[j + 1];
            if (!Keep(mode, Covers(a, x0, x1, y0, y1), Covers(b, x0, x1, y0, y1))) continue;
            if (!band.empty() && band.back().x1 == x0) band.back().x1 = x1;
            else band.push_back({x0, x1});
        }
        bool same = !band.empty() && band.size() == previous.size() && previousStart < out.size() &&
                    out[previousStart].yTop == y0 &&
                    std::equal(band.begin(), band.end(), previous.begin(),
                               [](const Interval& p, const Interval& q) { return p.x0 == q.x0 && p.x1 == q.x1; });
        if (same) {
            for (size_t k = previousStart; k < out.size(); ++k) out[k].yTop = y1;
            continue;
        }
        previousStart = out.size();
        for (const auto& iv : band) out.push_back({iv.x0, y0, iv.x1, y1});
        previous = std::move(band);
    }
    return out;
}

RectList NormalizeRects(const RECTL* rects, size_t count) {
    RectList in(rects, rects + count);
    return CombineRects(in, {}, CRGN_OR);
}

RECTL BoundingBox(const RectList& rects) {
    if (rects.empty()) return {0, 0, 0, 0};
    RECTL box = rects.front();
    for (const auto& r : rects) {
        box.xLeft = std::min(box.xLeft, r.xLeft);
        box.yBottom = std::min(box.yBottom, r.yBottom);
        box.xRight = std::max(box.xRight, r.xRight);
        box.yTop = std::max(box.yTop, r.yTop);
    }
    return box;
}

LONG Complexity(const RectList& rects) {
    return rects.empty() ? RGN_NULL : rects.size() == 1 ? RGN_RECT : RGN_COMPLEX;
}

RectList OffsetRects(RectList rects, LONG dx, LONG dy) {
    for (auto& r : rects) { r.xLeft += dx; r.xRight += dx; r.yBottom += dy; r.yTop += dy; }
    return rects;
}

bool PointInRects(const RectList& rects, LONG x, LONG y) {
    for (const auto& r : rects)
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return true;
    return false;
}

}  // namespace os2::gpi
