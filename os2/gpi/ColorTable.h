// A presentation space's logical colour table: PM's sixteen default
// colours in index mode, or RGB mode where colour values are 0xRRGGBB.
#pragma once
#include "os2/pmgpi.h"
#include <array>
#include <cstdint>
#include <vector>

namespace os2::gpi {

// PM's default colour table, indexes CLR_BACKGROUND (0) to CLR_PALEGRAY (15).
const std::array<uint32_t, 16>& DefaultColors();

struct ColorTable {
    bool rgbMode = false;                 // LCOLF_RGB: values are RGB themselves
    std::vector<uint32_t> entries = std::vector<uint32_t>(DefaultColors().begin(), DefaultColors().end());

    void Reset();
    // 0xRRGGBB of a colour value; background chooses what CLR_DEFAULT means.
    bool Resolve(LONG color, bool background, uint32_t* rgb) const;
    // The index of the nearest entry (index mode) or the RGB value itself.
    LONG IndexOf(uint32_t rgb) const;
    bool Valid(LONG color) const { uint32_t unused; return Resolve(color, false, &unused); }
};

}  // namespace os2::gpi
