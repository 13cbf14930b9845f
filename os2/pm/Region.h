// A set of pixels as disjoint rectangles: update regions and visible
// regions of windows. Rectangles include left/bottom and exclude right/top.
#pragma once
#include "os2/pmtypes.h"
#include <vector>

namespace os2::pm {

inline bool RectEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }
RECTL Intersect(const RECTL& a, const RECTL& b);
RECTL Union(const RECTL& a, const RECTL& b);
RECTL Offset(const RECTL& r, LONG dx, LONG dy);

class Region {
public:
    Region() = default;
    explicit Region(const RECTL& r) { Add(r); }

    void Add(const RECTL& r);
    void Add(const Region& other) { for (auto& r : other.rects_) Add(r); }
    void Subtract(const RECTL& r);
    void Subtract(const Region& other) { for (auto& r : other.rects_) Subtract(r); }
    void Intersect(const RECTL& r);
    void Intersect(const Region& other);
    void Offset(LONG dx, LONG dy);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    RECTL Bounds() const;
    bool Contains(LONG x, LONG y) const;
    const std::vector<RECTL>& Rects() const { return rects_; }

private:
    std::vector<RECTL> rects_;
};

}  // namespace os2::pm
