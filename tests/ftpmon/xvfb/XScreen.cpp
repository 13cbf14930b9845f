/*
 * Copies the root window of an X display pixel by pixel into an XScreen and a cairo surface in one
 * pass, then saves the surface as a PNG. Without a connection or an image, the result keeps its
 * zero size and no PNG is written.
 */
#include "tests/ftpmon/xvfb/XScreen.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

XScreen Grab(const std::string& display, const std::string& png) {
    XScreen s;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return s;
    Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    XImage* img = XGetImage(d, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (img) {
        s.width = a.width;
        s.height = a.height;
        s.pixels.resize(size_t(s.width) * size_t(s.height));
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
        unsigned char* data = cairo_image_surface_get_data(out);
        // Cairo sets the byte length of a row, so the surface is addressed by stride while
        // s.pixels is packed at width entries a row.
        int stride = cairo_image_surface_get_stride(out);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                uint32_t v = uint32_t(XGetPixel(img, x, y)) & 0xFFFFFF;
                s.pixels[size_t(y) * size_t(s.width) + size_t(x)] = v;
                *reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4) = v;
            }
        cairo_surface_mark_dirty(out);
        cairo_surface_write_to_png(out, png.c_str());
        cairo_surface_destroy(out);
        XDestroyImage(img);
    }
    XCloseDisplay(d);
    return s;
}

