// Rectangle-set arithmetic for update, visible and clip regions, on cairo's
// region type.
#include "os2/pm/Region.h"
#include <algorithm>
#include <cairo.h>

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

namespace {

// Our y grows upwards and cairo's downwards; set arithmetic does not care,
// and cairo's bands in ascending y are our bands from the bottom up.
// Coordinates are kept within a range whose widths fit cairo's int: a
// caller's rectangle of LONG_MIN..LONG_MAX means "everything", not an error.
constexpr LONG kLimit = 1 << 29;
LONG Clamp(LONG v) { return std::clamp(v, -kLimit, kLimit); }

cairo_rectangle_int_t ToCairo(const RECTL& r) {
    LONG x0 = Clamp(r.xLeft), y0 = Clamp(r.yBottom), x1 = Clamp(r.xRight), y1 = Clamp(r.yTop);
    return cairo_rectangle_int_t{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

RECTL FromCairo(const cairo_rectangle_int_t& r) { return RECTL{r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

Region::Region(const RECTL& r) { Add(r); }

Region::Region(const std::vector<RECTL>& rects) {
    for (const auto& r : rects) Add(r);
}

Region::Region(const Region& other) : region_(other.region_ ? cairo_region_copy(other.region_) : nullptr) {}

Region& Region::operator=(const Region& other) {
    if (this != &other) {
        cairo_region_t* copy = other.region_ ? cairo_region_copy(other.region_) : nullptr;
        if (region_) cairo_region_destroy(region_);
        region_ = copy;
    }
    return *this;
}

Region& Region::operator=(Region&& other) noexcept {
    if (this != &other) {
        if (region_) cairo_region_destroy(region_);
        region_ = other.region_;
        other.region_ = nullptr;
    }
    return *this;
}

Region::~Region() {
    if (region_) cairo_region_destroy(region_);
}

cairo_region_t* Region::Writable() {
    if (!region_) region_ = cairo_region_create();
    return region_;
}

// Empty rectangles are left out here: cairo's region takes them as errors.
void Region::Add(const RECTL& r) {
    cairo_rectangle_int_t c = ToCairo(r);
    if (c.width <= 0 || c.height <= 0) return;
    cairo_region_union_rectangle(Writable(), &c);
}

void Region::Add(const Region& other) {
    if (other.region_) cairo_region_union(Writable(), other.region_);
}

void Region::Subtract(const RECTL& r) {
    if (!region_) return;
    cairo_rectangle_int_t c = ToCairo(r);
    if (c.width <= 0 || c.height <= 0) return;
    // Most rectangles taken away miss the region: leave it as it is.
    if (cairo_region_contains_rectangle(region_, &c) == CAIRO_REGION_OVERLAP_OUT) return;
    cairo_region_subtract_rectangle(region_, &c);
}

void Region::Subtract(const Region& other) {
    if (region_ && other.region_) cairo_region_subtract(region_, other.region_);
}

void Region::Intersect(const RECTL& r) {
    if (!region_) return;
    cairo_rectangle_int_t c = ToCairo(r);
    if (c.width <= 0 || c.height <= 0) { Clear(); return; }
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region_, &extents);
    // A rectangle that holds the whole region leaves it as it is.
    if (c.x <= extents.x && c.y <= extents.y && c.x + c.width >= extents.x + extents.width &&
        c.y + c.height >= extents.y + extents.height)
        return;
    cairo_region_intersect_rectangle(region_, &c);
}

void Region::Intersect(const Region& other) {
    if (!region_) return;
    if (!other.region_) { Clear(); return; }
    cairo_region_intersect(region_, other.region_);
}

void Region::Xor(const Region& other) {
    if (other.region_) cairo_region_xor(Writable(), other.region_);
}

void Region::Offset(LONG dx, LONG dy) {
    if (region_) cairo_region_translate(region_, int(dx), int(dy));
}

void Region::Clear() {
    if (region_) cairo_region_destroy(region_);
    region_ = nullptr;
}

bool Region::Empty() const { return !region_ || cairo_region_is_empty(region_); }

RECTL Region::Bounds() const {
    if (Empty()) return RECTL{0, 0, 0, 0};
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region_, &extents);
    return FromCairo(extents);
}

bool Region::Contains(LONG x, LONG y) const { return region_ && cairo_region_contains_point(region_, int(x), int(y)); }

bool Region::operator==(const Region& other) const {
    if (Empty() || other.Empty()) return Empty() == other.Empty();
    return cairo_region_equal(region_, other.region_);
}

size_t Region::RectCount() const { return region_ ? size_t(cairo_region_num_rectangles(region_)) : 0; }

std::vector<RECTL> Region::Rects() const {
    std::vector<RECTL> out(RectCount());
    for (size_t i = 0; i < out.size(); ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(region_, int(i), &c);
        out[i] = FromCairo(c);
    }
    return out;
}

}  // namespace os2::pm
