// Rectangle-set arithmetic for update and visible regions.
#include "Region.h"
#include <algorithm>

namespace os2::pm {

RECTL Intersect(const RECTL& a, const RECTL& b) {
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
            std::min(a.yTop, b.yTop)};
    if (RectEmpty(r)) r = RECTL{0, 0, 0, 0};
    return r;
}

RECTL Union(const RECTL& a, const RECTL& b) {
    if (RectEmpty(a)) return b;
    if (RectEmpty(b)) return a;
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
                 std::max(a.yTop, b.yTop)};
}

RECTL Offset(const RECTL& r, LONG dx, LONG dy) { return RECTL{r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy}; }

// Appends the parts of `r` outside `cut` to `out`.
static void SubtractOne(const RECTL& r, const RECTL& cut, std::vector<RECTL>& out) {
    RECTL i = Intersect(r, cut);
    if (RectEmpty(i)) { out.push_back(r); return; }
    if (r.yTop > i.yTop) out.push_back({r.xLeft, i.yTop, r.xRight, r.yTop});
    if (i.yBottom > r.yBottom) out.push_back({r.xLeft, r.yBottom, r.xRight, i.yBottom});
    if (i.xLeft > r.xLeft) out.push_back({r.xLeft, i.yBottom, i.xLeft, i.yTop});
    if (r.xRight > i.xRight) out.push_back({i.xRight, i.yBottom, r.xRight, i.yTop});
}

void Region::Add(const RECTL& r) {
    if (RectEmpty(r)) return;
    std::vector<RECTL> pieces{r};
    for (auto& have : rects_) {
        std::vector<RECTL> next;
        for (auto& p : pieces) SubtractOne(p, have, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    // Many small pieces make every later operation slow; past a bound the
    // region becomes its bounding box, which only ever paints a bit more.
    if (rects_.size() > 64) {
        RECTL b = Bounds();
        rects_.assign(1, b);
    }
}

void Region::Subtract(const RECTL& r) {
    if (RectEmpty(r) || rects_.empty()) return;
    // Most rectangles taken away miss the region: leave it as it is.
    bool touches = false;
    for (auto& have : rects_)
        if (!RectEmpty(pm::Intersect(have, r))) {
            touches = true;
            break;
        }
    if (!touches) return;
    std::vector<RECTL> out;
    out.reserve(rects_.size() + 4);
    for (auto& have : rects_) SubtractOne(have, r, out);
    rects_.swap(out);
}

void Region::Intersect(const RECTL& r) {
    std::vector<RECTL> out;
    for (auto& have : rects_) {
        RECTL i = pm::Intersect(have, r);
        if (!RectEmpty(i)) out.push_back(i);
    }
    rects_.swap(out);
}

void Region::Intersect(const Region& other) {
    std::vector<RECTL> out;
    for (auto& a : rects_)
        for (auto& b : other.rects_) {
            RECTL i = pm::Intersect(a, b);
            if (!RectEmpty(i)) out.push_back(i);
        }
    rects_.swap(out);
}

void Region::Offset(LONG dx, LONG dy) {
    for (auto& r : rects_) r = pm::Offset(r, dx, dy);
}

RECTL Region::Bounds() const {
    RECTL b{0, 0, 0, 0};
    for (auto& r : rects_) b = Union(b, r);
    return b;
}

bool Region::Contains(LONG x, LONG y) const {
    for (auto& r : rects_)
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return true;
    return false;
}

}  // namespace os2::pm
