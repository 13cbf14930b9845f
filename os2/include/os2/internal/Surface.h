// The pixels the window system draws into: the desktop image, memory bitmaps.
// Pixels are 32-bit 0xAARRGGBB in native order (cairo's ARGB32/RGB24), rows
// top-down as cairo and the display want them; PM's bottom-up coordinates are
// turned around where a presentation space maps them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace os2 {

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, row stride == width

    Surface() = default;
    Surface(int w, int h, uint32_t fill = 0xFF000000u) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    void Resize(int w, int h, uint32_t fill = 0xFF000000u) { width = w; height = h; pixels.assign(size_t(w) * h, fill); }
    // x, y in top-down device pixels.
    uint32_t& At(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

}  // namespace os2
