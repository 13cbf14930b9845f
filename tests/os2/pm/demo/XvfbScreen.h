// Reading a real X server's screen in a test: the root window's pixels,
// the screen once it has settled, and a copy kept as PNG for a look.
// Include after the test framework: Xlib's macros (None, Bool, Status)
// would otherwise reach the framework's templates.
#pragma once
#include <cairo.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace xvfbtest {

// The root window's pixels (0xRRGGBB), empty when unreadable.
inline std::vector<uint32_t> GrabScreen(Display* dpy, int* width, int* height) {
    Window root = DefaultRootWindow(dpy);
    XWindowAttributes attr{};
    XGetWindowAttributes(dpy, root, &attr);
    XImage* img = XGetImage(dpy, root, 0, 0, unsigned(attr.width), unsigned(attr.height), AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!img) return pixels;
    *width = attr.width;
    *height = attr.height;
    pixels.resize(size_t(attr.width) * size_t(attr.height));
    for (int y = 0; y < attr.height; ++y)
        for (int x = 0; x < attr.width; ++x) pixels[size_t(y) * size_t(attr.width) + size_t(x)] = XGetPixel(img, x, y) & 0xFFFFFF;
    XDestroyImage(img);
    return pixels;
}

// The screen once two reads in a row agree and it differs from `unlike`
// (when given); empty at the time limit.
inline std::vector<uint32_t> SettledScreen(Display* dpy, const std::vector<uint32_t>* unlike, int* w, int* h) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<uint32_t> last;
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint32_t> now = GrabScreen(dpy, w, h);
        if (!now.empty() && now == last && (!unlike || now != *unlike)) return now;
        last = std::move(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// Writes the pixels as PNG into the folder that `variable` names, when set.
inline void KeepScreen(const std::vector<uint32_t>& pixels, int w, int h, const char* variable, const std::string& name) {
    const char* dir = std::getenv(variable);
    if (!dir || pixels.empty()) return;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < h; ++y) std::memcpy(data + size_t(y) * size_t(stride), &pixels[size_t(y) * size_t(w)], size_t(w) * 4);
    cairo_surface_mark_dirty(img);
    cairo_surface_write_to_png(img, (std::string(dir) + "/" + name + ".png").c_str());
    cairo_surface_destroy(img);
}

}  // namespace xvfbtest
