/*
 * Paints solid fills, halftone fills, single pixels and coverage masks into a surface's 32-bit
 * pixel rows. The fills and the mask drawing cut their target to the surface bounds first and then
 * to one clip rectangle at a time, which keeps row and column indexes inside the pixel array.
 * Plain overpaint writes an opaque colour directly, while the other mixes read each pixel back
 * through MixPixel. Clip rectangles must not overlap, since a pixel lying in two of them would be
 * mixed twice, and FM_XOR would then undo itself.
 */
#include "os2/gpi/Raster.h"

namespace os2::gpi {

static DeviceRect Bounds(const Surface& surface) { return {0, 0, surface.width, surface.height}; }

void FillDeviceRect(Surface& surface, const std::vector<DeviceRect>& clip, DeviceRect rect, uint32_t rgb, LONG mix) {
    if (mix == FM_LEAVEALONE) return;
    rect = rect.Intersect(Bounds(surface));
    if (rect.Empty()) return;
    // The direct fill bypasses MixPixel, so the opaque alpha byte has to be added here.
    uint32_t solid = 0xFF000000u | (rgb & 0xFFFFFF);
    for (const auto& c : clip) {
        DeviceRect r = rect.Intersect(c);
        if (r.Empty()) continue;
        for (int y = r.y0; y < r.y1; ++y) {
            uint32_t* row = &surface.pixels[size_t(y) * surface.width];
            if (mix == FM_OVERPAINT || mix == FM_DEFAULT) {
                std::fill(row + r.x0, row + r.x1, solid);
            } else {
                for (int x = r.x0; x < r.x1; ++x) row[x] = MixPixel(row[x], rgb, mix);
            }
        }
    }
}

void FillDeviceRectHalftone(Surface& surface, const std::vector<DeviceRect>& clip, DeviceRect rect, uint32_t rgb, LONG mix) {
    rect = rect.Intersect(Bounds(surface));
    for (const auto& c : clip) {
        DeviceRect r = rect.Intersect(c);
        for (int y = r.y0; y < r.y1; ++y) {
            uint32_t* row = &surface.pixels[size_t(y) * surface.width];
            // Moves the start to the first column where x + y is even. The pattern hangs on the
            // surface and not on the rectangle, so neighbouring fills join without a seam: x0 = 3
            // on row 4 starts at column 4.
            for (int x = r.x0 + ((r.x0 + y) & 1); x < r.x1; x += 2) row[x] = MixPixel(row[x], rgb, mix);
        }
    }
}

void SetDevicePixel(Surface& surface, const std::vector<DeviceRect>& clip, int x, int y, uint32_t rgb, LONG mix) {
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return;
    for (const auto& c : clip) {
        if (c.Contains(x, y)) {
            uint32_t& pixel = surface.At(x, y);
            pixel = MixPixel(pixel, rgb, mix);
            // Stops at the first rectangle that holds the point, so the pixel is mixed once.
            return;
        }
    }
}

void DrawMask(Surface& surface, const std::vector<DeviceRect>& clip, const MaskView& mask, int x, int y, uint32_t rgb, LONG mix) {
    if (mix == FM_LEAVEALONE) return;
    DeviceRect area = DeviceRect{x, y, x + mask.width, y + mask.height}.Intersect(Bounds(surface));
    bool overpaint = mix == FM_OVERPAINT || mix == FM_DEFAULT;
    uint32_t solid = 0xFF000000u | (rgb & 0xFFFFFF);
    for (const auto& c : clip) {
        DeviceRect r = area.Intersect(c);
        for (int row = r.y0; row < r.y1; ++row) {
            // Shifted left by x so that surface columns index the mask directly: with x = 10,
            // column 12 reads byte 2 of the mask row. The clipped area never starts left of x or
            // above y, so no byte before the row is read.
            const uint8_t* bits = mask.bits + size_t(row - y) * mask.stride - x;
            uint32_t* out = &surface.pixels[size_t(row) * surface.width];
            for (int col = r.x0; col < r.x1; ++col) {
                unsigned coverage = bits[col];
                if (coverage == 0) continue;
                if (overpaint)
                    out[col] = coverage == 255 ? solid : BlendPixel(out[col], rgb, coverage);
                else if (coverage >= 128)
                    out[col] = MixPixel(out[col], rgb, mix);
            }
        }
    }
}

}  // namespace os2::gpi
