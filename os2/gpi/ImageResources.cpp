// Bitmaps and pointers out of module resources.
#include "os2/internal/BitmapAccess.h"
#include "os2/internal/ResourceRegistry.h"
#include "os2/pmgpi.h"
#include <new>

namespace os2 {

namespace {

// Reads little-endian values byte by byte, so the data needs no alignment.
uint32_t U32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Takes the nearest source pixel without blending: going from 3 to 6 columns, column 5 reads 5 * 3
// / 6 = 2.
Surface Scaled(const Surface& s, int w, int h) {
    Surface out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.At(x, y) = s.At(int((long long)x * s.width / w), int((long long)y * s.height / h));
    return out;
}

}  // namespace

// Accepts only uncompressed-size 32-bit images and checks the header before it touches *pixels.
// The hotspot may be null and is written only on success.
bool DecodeImageResource(const unsigned char* data, ULONG size, Surface* pixels, POINTL* hotspot) {
    const ULONG header = 14, info = 64;
    if (!data || size < header + info) return false;
    uint16_t kind = U16(data);
    if (kind != 0x4D42 && kind != 0x5450 && kind != 0x4349) return false;
    uint32_t offBits = U32(data + 10);
    const unsigned char* bih = data + header;
    uint32_t w = U32(bih + 4), h = U32(bih + 8);
    uint16_t bits = U16(bih + 14);
    // The order matters: w is tested before it divides, and offBits before it is subtracted from
    // the unsigned size. Dividing avoids overflow: 40000 bytes of pixels at a width of 100 hold
    // 40000 / 4 / 100 = 100 rows.
    if (bits != 32 || w == 0 || uint64_t(w) * h > (64u << 20) || h == 0 || w > 16384 || h > 16384 || offBits > size || (size - offBits) / 4 / w < h) return false;
    try {
        pixels->Resize(int(w), int(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t row = 0; row < h; ++row) {
        const unsigned char* p = data + offBits + size_t(row) * w * 4;
        for (uint32_t x = 0; x < w; ++x, p += 4)
            pixels->At(int(x), int(h - 1 - row)) = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    if (hotspot) *hotspot = {SHORT(U16(data + 6)), SHORT(U16(data + 8))};
    return true;
}

bool LoadPointerImage(HMODULE module, ULONG id, Surface* pixels, POINTL* hotspot) {
    const unsigned char* data;
    ULONG size;
    return pixels && FindResourceData(module, RT_POINTER, id, &data, &size) && DecodeImageResource(data, size, pixels, hotspot);
}

}  // namespace os2

extern "C" HBITMAP APIENTRY GpiLoadBitmap(HPS, HMODULE Resource, ULONG idBitmap, LONG lWidth, LONG lHeight) {
    const unsigned char* data;
    ULONG size;
    os2::Surface pixels;
    if (lWidth < 0 || lHeight < 0 || lWidth > 16384 || lHeight > 16384) return GPI_ERROR;
    if (!os2::FindResourceData(Resource, RT_BITMAP, idBitmap, &data, &size) || !os2::DecodeImageResource(data, size, &pixels, nullptr))
        return GPI_ERROR;
    try {
        // A size of 0 keeps that side as it is: a 32 x 32 image with lWidth 64 and lHeight 0
        // becomes 64 x 32.
        if ((lWidth && lWidth != pixels.width) || (lHeight && lHeight != pixels.height))
            pixels = os2::Scaled(pixels, lWidth ? lWidth : pixels.width, lHeight ? lHeight : pixels.height);
        return os2::CreateBitmapFromSurface(std::move(pixels));
    } catch (const std::bad_alloc&) {
        // Failed allocations end here, so that no exception leaves a C entry point.
        return GPI_ERROR;
    }
}
