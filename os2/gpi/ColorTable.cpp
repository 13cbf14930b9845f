/*
 * Turns colour values into 0xRRGGBB and finds the value for a given RGB. Resolve settles the
 * special values first, then passes negative ones to LookupSysColor, and only then reads the value
 * as RGB or as a table index. LookupSysColor asks the function installed through
 * SetSysColorLookup, or uses a fixed scheme while none is set. That function pointer is shared by
 * the whole process, whereas the table and its mode belong to each ColorTable.
 */
#include "os2/gpi/ColorTable.h"
#include "os2/internal/SysColors.h"
#include <atomic>
#include <climits>

namespace os2::gpi {

const std::array<uint32_t, 16>& DefaultColors() {
    static const std::array<uint32_t, 16> colors = {
        0xFFFFFF,  // CLR_BACKGROUND
        0x0000FF,  // CLR_BLUE
        0xFF0000,  // CLR_RED
        0xFF00FF,  // CLR_PINK
        0x00FF00,  // CLR_GREEN
        0x00FFFF,  // CLR_CYAN
        0xFFFF00,  // CLR_YELLOW
        0x000000,  // CLR_NEUTRAL
        0x808080,  // CLR_DARKGRAY
        0x000080,  // CLR_DARKBLUE
        0x800000,  // CLR_DARKRED
        0x800080,  // CLR_DARKPINK
        0x008000,  // CLR_DARKGREEN
        0x008080,  // CLR_DARKCYAN
        0x808000,  // CLR_BROWN
        0xCCCCCC,  // CLR_PALEGRAY
    };
    return colors;
}

void ColorTable::Reset() {
    rgbMode = false;
    entries.assign(DefaultColors().begin(), DefaultColors().end());
}

bool ColorTable::Resolve(LONG color, bool background, uint32_t* rgb) const {
    switch (color) {
    // Both modes read the table here. A table too short for entry 0 or 7 falls back to white or
    // black, the same colours the default table holds there.
    case CLR_DEFAULT: *rgb = background ? entries.size() > 0 ? entries[0] : 0xFFFFFF : entries.size() > 7 ? entries[7] : 0; return true;
    case CLR_WHITE: *rgb = 0xFFFFFF; return true;
    case CLR_BLACK: *rgb = 0x000000; return true;
    default: break;
    }
    // This must come before the RGB test: -20 is not above 0xFFFFFF, so RGB mode would otherwise
    // accept it as a colour.
    if (color < 0) {
        ULONG value = 0;
        if (!LookupSysColor(color, &value)) return false;
        *rgb = value & 0xFFFFFF;
        return true;
    }
    if (rgbMode) {
        if (color > 0xFFFFFF) return false;
        *rgb = uint32_t(color);
        return true;
    }
    // With the sixteen default entries 15 resolves and 16 fails, leaving *rgb as the caller set
    // it.
    if (size_t(color) >= entries.size()) return false;
    *rgb = entries[size_t(color)];
    return true;
}

LONG ColorTable::IndexOf(uint32_t rgb) const {
    if (rgbMode) return LONG(rgb & 0xFFFFFF);
    LONG best = 0;
    long bestDistance = LONG_MAX;
    // The smallest sum of squared channel differences wins. In the default table 0x0000F0 is 15
    // away from entry 1 in blue, distance 225, so the result is 1. Equal distances keep the lower
    // index, and an empty table gives 0.
    for (size_t i = 0; i < entries.size(); ++i) {
        long dr = long((entries[i] >> 16) & 0xFF) - long((rgb >> 16) & 0xFF);
        long dg = long((entries[i] >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
        long db = long(entries[i] & 0xFF) - long(rgb & 0xFF);
        long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) { bestDistance = distance; best = LONG(i); }
    }
    return best;
}

// The default scheme of the system colours, SYSCLR_* values -50 ... -10,
// for programs (and tests) that run before the window services answer.
static bool DefaultSysColor(LONG sysColor, ULONG* rgb) {
    static const struct { LONG id; ULONG rgb; } scheme[] = {
        {-50, 0x808080}, {-49, 0xFFFFFF}, {-48, 0x000000}, {-47, 0xFFFFFF}, {-46, 0x808080},
        {-45, 0xFFFFFF}, {-44, 0x808080}, {-43, 0xCCCCCC}, {-42, 0xFFFFCC}, {-41, 0xFFFFFF},
        {-40, 0xCCCCCC}, {-39, 0x808080}, {-38, 0x000000}, {-37, 0xCCCCCC}, {-36, 0x808080},
        {-35, 0x000000}, {-34, 0xCCCCCC}, {-33, 0xFFFFFF}, {-32, 0x808080}, {-31, 0xCCCCCC},
        {-30, 0x000080}, {-29, 0x808080}, {-28, 0xFFFFFF}, {-27, 0x000000}, {-26, 0x000000},
        {-25, 0xCCCCCC}, {-24, 0x008080}, {-23, 0x000080}, {-22, 0xCCCCCC}, {-21, 0xCCCCCC},
        {-20, 0xFFFFFF}, {-19, 0x000000}, {-18, 0x000000}, {-17, 0x000000}, {-16, 0xFFFFFF},
        {-15, 0xCCCCCC}, {-14, 0xCCCCCC}, {-13, 0xFFFFFF}, {-12, 0xFFFFFF}, {-11, 0x000080},
        {-10, 0x008080},
    };
    for (auto& entry : scheme)
        if (entry.id == sysColor) { *rgb = entry.rgb; return true; }
    return false;
}

static std::atomic<SysColorLookup> sysColorLookup{nullptr};

}  // namespace os2::gpi

namespace os2 {

void SetSysColorLookup(SysColorLookup lookup) { gpi::sysColorLookup = lookup; }

bool LookupSysColor(LONG sysColor, ULONG* rgb) {
    // The pointer is loaded once, so the test and the call use the same function even if another
    // thread replaces it in between.
    if (auto lookup = gpi::sysColorLookup.load()) return lookup(sysColor, rgb);
    return gpi::DefaultSysColor(sysColor, rgb);
}

}  // namespace os2
