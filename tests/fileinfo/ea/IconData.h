// Icon file images for the tests, laid out as ".ico" files and EAT_ICON
// values hold them: single icons, colour icons and bitmap arrays.
#pragma once
#include "tests/fileinfo/ea/ValueBuilder.h"

namespace eatest {

inline size_t IconRowBytes(unsigned cx, unsigned bits) { return ((size_t(cx) * bits + 31) / 32) * 4; }

// An image file header with its info header and colour table, the bits
// at bitsAt (absolute), starting at offset `at` of the data.
inline Bytes ImageHeader(unsigned type, unsigned cx, unsigned cy, unsigned bits, bool longForm, size_t bitsAt) {
    Value v;
    unsigned cbFix = longForm ? 64 : 12;
    v.W(type).L(14 + cbFix).W(0).W(0).L(static_cast<unsigned long>(bitsAt));
    if (longForm) {
        v.L(64).L(cx).L(cy).W(1).W(bits);
        for (int i = 0; i < 64 - 16; ++i) v.Raw({0});
    } else {
        v.L(12).W(cx).W(cy).W(1).W(bits);
    }
    size_t entries = bits <= 8 ? size_t(1) << bits : 0;
    for (size_t i = 0; i < entries; ++i) {
        BYTE level = i ? 0xFF : 0x00;
        if (longForm) v.Raw({level, level, level, 0});
        else v.Raw({level, level, level});
    }
    return v;
}

// A mono icon ("IC") of side x side pixels at `at`: header, table, then its bits.
inline Bytes MonoIcon(unsigned side, bool longForm = false, size_t at = 0, BYTE fill = 0x00) {
    size_t headerSize = 14 + (longForm ? 64 : 12) + 2 * (longForm ? 4 : 3);
    Bytes b = ImageHeader(0x4349, side, 2 * side, 1, longForm, at + headerSize);
    Bytes bits(IconRowBytes(side, 1) * 2 * side, fill);
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

// A colour icon ("CI"): mask header and table, colour header and table,
// mask bits, colour bits.
inline Bytes ColorIcon(unsigned side, unsigned colorBits) {
    size_t maskHeader = 14 + 12 + 2 * 3;
    size_t colorHeader = 14 + 12 + (colorBits <= 8 ? (size_t(1) << colorBits) * 3 : 0);
    size_t maskBitsAt = maskHeader + colorHeader;
    size_t maskBytes = IconRowBytes(side, 1) * 2 * side;
    Bytes b = ImageHeader(0x4943, side, 2 * side, 1, false, maskBitsAt);
    Bytes c = ImageHeader(0x4943, side, side, colorBits, false, maskBitsAt + maskBytes);
    b.insert(b.end(), c.begin(), c.end());
    // The AND mask clear over the whole icon: all of it is the colour image.
    b.resize(b.size() + maskBytes, 0x00);
    b.resize(b.size() + IconRowBytes(side, colorBits) * side, 0x99);
    return b;
}

// A bitmap array of mono icons of the given sides, each with its display
// size; nextOverride replaces the last header's next offset (loops).
struct ArrayImage {
    unsigned side, displayCx, displayCy;
};
inline Bytes IconArray(std::initializer_list<ArrayImage> images, long lastNext = 0) {
    Bytes out;
    size_t n = images.size(), i = 0;
    for (const ArrayImage& img : images) {
        size_t at = out.size();
        Bytes icon = MonoIcon(img.side, false, at + 14, BYTE(0x10 + i));
        size_t next = ++i < n ? at + 14 + icon.size() : size_t(lastNext);
        Value h;
        h.W(0x4142).L(14 + 26).L(static_cast<unsigned long>(next)).W(img.displayCx).W(img.displayCy);
        out.insert(out.end(), h.b.begin(), h.b.end());
        out.insert(out.end(), icon.begin(), icon.end());
    }
    return out;
}

}  // namespace eatest
