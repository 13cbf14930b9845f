// The whole screen of an X server, read with XGetImage and written as PNG.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct XScreen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Pixels of a colour in a rectangle.
    int Count(int x0, int y0, int x1, int y1, uint32_t rgb) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += At(x, y) == rgb;
        return n;
    }
};

// The screen of the display (empty when it cannot be read), also written to png.
XScreen Grab(const std::string& display, const std::string& png);
