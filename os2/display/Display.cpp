// Choosing and keeping the process's display backend.
#include "os2/display/HeadlessDisplay.h"
#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace os2 {

#ifdef TW_HAVE_SDL
std::unique_ptr<Display> MakeSdlDisplay(int width, int height);
#endif

namespace {
std::mutex displayMutex;
std::unique_ptr<Display> display;  // displayMutex

// TW_DESKTOP_SIZE counts only when both numbers lie within 64 to 8192: "800x600" is taken, while
// "32x600" is dropped whole and leaves 1024x768.
void DesktopSize(int* w, int* h) {
    *w = 1024;
    *h = 768;
    if (const char* s = std::getenv("TW_DESKTOP_SIZE")) {
        int a = 0, b = 0;
        if (std::sscanf(s, "%dx%d", &a, &b) == 2 && a >= 64 && b >= 64 && a <= 8192 && b <= 8192) {
            *w = a;
            *h = b;
        }
    }
}
}  // namespace

// An unrecognised TW_DISPLAY value falls through to detection, where a variable that is set but
// empty counts as absent.
std::string ChosenDisplayName() {
    const char* want = std::getenv("TW_DISPLAY");
    if (want && std::strcmp(want, "headless") == 0) return "headless";
    if (want && std::strcmp(want, "sdl") == 0) return "sdl";
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl) ? "sdl" : "headless";
}

// The first call builds the display under the lock, so racing threads share one. The reference
// stays valid only until ShutdownDisplay; a call after that builds a new display.
Display& CurrentDisplay() {
    std::lock_guard lock(displayMutex);
    if (!display) {
        int w, h;
        DesktopSize(&w, &h);
#ifdef TW_HAVE_SDL
        if (ChosenDisplayName() == "sdl") display = MakeSdlDisplay(w, h);
#endif
        // Also reached when MakeSdlDisplay returned null because no window could be opened.
        if (!display) display = std::make_unique<HeadlessDisplay>(w, h);
    }
    return *display;
}

std::mutex& DesktopPixelsLock() {
    static std::mutex lock;
    return lock;
}

void ShutdownDisplay() {
    std::lock_guard lock(displayMutex);
    display.reset();
}

bool WriteSurfacePng(const Surface& s, const std::string& path, const RECTL* part) {
    std::unique_lock pixels(DesktopPixelsLock());  // painters may be drawing meanwhile
    int x0 = 0, y0 = 0, w = s.width, h = s.height;
    if (part) {
        x0 = std::max<int>(0, part->xLeft);
        int x1 = std::min<int>(s.width, part->xRight);
        int top = std::min<int>(s.height, part->yTop), bottom = std::max<int>(0, part->yBottom);
        // RECTL counts y upwards from the bottom, but pixel rows run from the top. With height
        // 768, yTop 100 and yBottom 20, copying starts at row 668 and takes 80 rows.
        y0 = s.height - top;
        w = x1 - x0;
        h = top - bottom;
    }
    if (w <= 0 || h <= 0) return false;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) { cairo_surface_destroy(img); return false; }
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    // Copied row by row because cairo's stride may exceed w * 4.
    for (int y = 0; y < h; ++y) std::memcpy(data + size_t(y) * stride, &s.pixels[size_t(y0 + y) * s.width + x0], size_t(w) * 4);
    // The image now has its own copy, so painters need not wait for the PNG encoding and file
    // write.
    pixels.unlock();
    cairo_surface_mark_dirty(img);
    bool ok = cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(img);
    return ok;
}

}  // namespace os2
