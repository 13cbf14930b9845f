/*
 * Turns a PNG into the bytes of an image resource: a 14-byte header, a 64-byte info block, then
 * 32-bit pixels. Cairo decodes the file and repaints it in one known format; the bytes are then
 * appended to a single vector, so the order of the writes is the layout. A success is never empty,
 * which lets the caller take an empty result as failure.
 */
#include "os2/gpi/rc/RcImages.h"
#include <cairo.h>
#include <algorithm>

namespace rc {

std::vector<unsigned char> EncodeImage(const std::string& pngPath, uint16_t kind, int hotX, int hotY, std::string* error) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(pngPath.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        *error = "cannot read PNG " + pngPath + ": " + cairo_status_to_string(cairo_surface_status(png));
        cairo_surface_destroy(png);
        return {};
    }
    // Bring any PNG format to premultiplied ARGB32 first.
    int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    // The limit also keeps the byte count within 32 bits: 4096 * 4096 * 4 is 67108864.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
        *error = "image " + pngPath + " must be 1 to 4096 pixels on each side";
        cairo_surface_destroy(png);
        return {};
    }
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    // Pending drawing must be finished before the pixels are read directly.
    cairo_surface_flush(argb);

    std::vector<unsigned char> b;
    auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    const uint32_t header = 14, info = 64, bits = uint32_t(w) * uint32_t(h) * 4;
    u16(kind);
    u32(header + info + bits);
    u16(uint16_t(int16_t(hotX)));
    u16(uint16_t(int16_t(hotY)));
    u32(header + info);
    u32(info);                        // cbFix
    u32(uint32_t(w));
    u32(uint32_t(h));
    u16(1);                           // planes
    u16(32);                          // bits per pixel
    for (int i = 0; i < 11; ++i) u32(0);  // compression ... identifier, usUnits..usRendering as two ULONGs
    // The writes so far come to 74 bytes; this adds the last four zeros, so that the pixels start
    // at 78, the offset stored above.
    b.resize(header + info);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    int stride = cairo_image_surface_get_stride(argb);
    // Rows are stored bottom up, while cairo keeps the top row first.
    for (int row = h - 1; row >= 0; --row) {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + size_t(row) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[x], a = p >> 24;
            // Undoes the premultiplication, with rounding: c 64 at a 128 gives (16320 + 64) / 128
            // = 128. Alpha 0 gives 0 and avoids the division.
            auto straight = [a](uint32_t c) { return a ? uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : uint8_t(0); };
            b.push_back(straight(p & 0xFF));
            b.push_back(straight((p >> 8) & 0xFF));
            b.push_back(straight((p >> 16) & 0xFF));
            b.push_back(uint8_t(a));
        }
    }
    cairo_surface_destroy(argb);
    return b;
}

}  // namespace rc
