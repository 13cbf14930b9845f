// A headless window to paint on in tests: a surface and a window PS whose
// origin and visible rectangles the test chooses.
#pragma once
#include "os2/pmgpi.h"
#include "os2/internal/WindowPS.h"
#include <cstdint>
#include <vector>

struct PaintTarget {
    os2::Surface surface;
    HPS hps = NULLHANDLE;

    PaintTarget(int w, int h, POINTL origin = {0, 0}, std::vector<RECTL> visible = {}) : surface(w, h, 0xFF101010u) {
        os2::WindowPSInfo info;
        info.surface = &surface;
        info.origin = origin;
        info.visible = visible.empty() ? std::vector<RECTL>{{0, 0, w, h}} : visible;
        hps = os2::CreateWindowPS(info);
    }
    ~PaintTarget() { os2::DestroyWindowPS(hps); }
    PaintTarget(const PaintTarget&) = delete;
    PaintTarget& operator=(const PaintTarget&) = delete;

    // The colour at a point in PM coordinates of the surface (y up).
    uint32_t Pel(int x, int y) const { return surface.At(x, surface.height - 1 - y) & 0xFFFFFF; }
    int CountPels(uint32_t rgb) const {
        int n = 0;
        for (auto p : surface.pixels) n += (p & 0xFFFFFF) == rgb;
        return n;
    }
};
