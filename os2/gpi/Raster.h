// Pixel work on a surface: rectangles, single pixels and coverage masks
// drawn through a list of clip rectangles with a PM mix. Coordinates here
// are top-down surface pixels; rectangles include x0/y0 and exclude x1/y1.
#pragma once
#include <cstddef>
#include "os2/pmgpi.h"
#include "os2/internal/Surface.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace os2::gpi {

struct DeviceRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    DeviceRect Intersect(const DeviceRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// A pixel after a mix of the source colour into it (colour bits only; the
// alpha byte stays opaque).
inline uint32_t MixPixel(uint32_t dst, uint32_t src, LONG mix) {
    dst &= 0xFFFFFF;
    src &= 0xFFFFFF;
    uint32_t out;
    switch (mix) {
    case FM_OR: out = dst | src; break;
    case FM_XOR: out = dst ^ src; break;
    case FM_LEAVEALONE: out = dst; break;
    case FM_AND: out = dst & src; break;
    case FM_SUBTRACT: out = dst & ~src; break;
    case FM_MASKSRCNOT: out = src & ~dst; break;
    case FM_ZERO: out = 0; break;
    case FM_NOTMERGESRC: out = ~(dst | src); break;
    case FM_NOTXORSRC: out = ~(dst ^ src); break;
    case FM_INVERT: out = ~dst; break;
    case FM_MERGESRCNOT: out = src | ~dst; break;
    case FM_NOTCOPYSRC: out = ~src; break;
    case FM_MERGENOTSRC: out = dst | ~src; break;
    case FM_NOTMASKSRC: out = ~(dst & src); break;
    case FM_ONE: out = 0xFFFFFF; break;
    default: out = src; break;  // FM_OVERPAINT
    }
    return 0xFF000000u | (out & 0xFFFFFF);
}

// Blends src over dst by coverage 0..255 (anti-aliased glyph edges).
inline uint32_t BlendPixel(uint32_t dst, uint32_t src, unsigned coverage) {
    unsigned inv = 255 - coverage;
    uint32_t r = (((src >> 16) & 0xFF) * coverage + ((dst >> 16) & 0xFF) * inv + 127) / 255;
    uint32_t g = (((src >> 8) & 0xFF) * coverage + ((dst >> 8) & 0xFF) * inv + 127) / 255;
    uint32_t b = ((src & 0xFF) * coverage + (dst & 0xFF) * inv + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void FillDeviceRect(Surface& surface, const std::vector<DeviceRect>& clip, DeviceRect rect, uint32_t rgb, LONG mix);
void SetDevicePixel(Surface& surface, const std::vector<DeviceRect>& clip, int x, int y, uint32_t rgb, LONG mix);
// A halftone fill: only pixels where (x + y) is even.
void FillDeviceRectHalftone(Surface& surface, const std::vector<DeviceRect>& clip, DeviceRect rect, uint32_t rgb, LONG mix);

// An 8-bit coverage mask placed at (x, y) on the surface.
struct MaskView {
    const uint8_t* bits = nullptr;
    int width = 0, height = 0, stride = 0;
};
// Draws the mask in rgb: coverage 255 mixes fully, partial coverage blends
// with overpaint and counts as set (>= 128) with the other mixes.
void DrawMask(Surface& surface, const std::vector<DeviceRect>& clip, const MaskView& mask, int x, int y, uint32_t rgb, LONG mix);

}  // namespace os2::gpi
