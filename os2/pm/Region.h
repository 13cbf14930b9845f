// A set of pixels: update regions and visible regions of windows, and the
// region objects and clip areas of presentation spaces. Rectangles include
// left/bottom and exclude right/top. The set is kept by cairo's region type
// (y-x banded, equal neighbouring bands merged), so equal areas give equal
// rectangle lists, listed bottom band first, left to right in a band.
#pragma once
#include "os2/pmtypes.h"
#include <cstddef>
#include <vector>

typedef struct _cairo_region cairo_region_t;

namespace os2::pm {

inline bool RectEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }
RECTL Intersect(const RECTL& a, const RECTL& b);
RECTL Union(const RECTL& a, const RECTL& b);
RECTL Offset(const RECTL& r, LONG dx, LONG dy);

class Region {
public:
    Region() = default;
    explicit Region(const RECTL& r);
    explicit Region(const std::vector<RECTL>& rects);  // the union of them; empty ones add nothing
    Region(const Region& other);
    Region(Region&& other) noexcept : region_(other.region_) { other.region_ = nullptr; }
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region();

    void Add(const RECTL& r);
    void Add(const Region& other);
    void Subtract(const RECTL& r);
    void Subtract(const Region& other);
    void Intersect(const RECTL& r);
    void Intersect(const Region& other);
    void Xor(const Region& other);  // what is in exactly one of the two
    void Offset(LONG dx, LONG dy);
    void Clear();
    bool Empty() const;
    RECTL Bounds() const;  // all zero when empty
    bool Contains(LONG x, LONG y) const;
    bool operator==(const Region& other) const;
    size_t RectCount() const;
    std::vector<RECTL> Rects() const;

private:
    cairo_region_t* Writable();  // the region, made on first need
    cairo_region_t* region_ = nullptr;  // owned; none: empty
};

}  // namespace os2::pm
