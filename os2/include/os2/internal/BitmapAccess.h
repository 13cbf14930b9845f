// What the window services need of bitmaps beyond the Gpi calls: making a
// bitmap of ready pixels (pointers, icons, bitmap buttons) and reading a
// bitmap's pixels back to draw them their own way.
#pragma once
#include "os2/types.h"
#include "os2/pmtypes.h"
#include "os2/internal/Surface.h"

namespace os2 {

// A bitmap holding the given pixels (0xAARRGGBB, rows top-down); alpha
// below 255 lets what is under it show through when it is drawn.
HBITMAP CreateBitmapFromSurface(Surface pixels);
// A copy of a bitmap's pixels; false for a bad handle.
bool CopyBitmapPixels(HBITMAP hbm, Surface* out);

}  // namespace os2

namespace os2 {

// The image of an RT_POINTER resource (pointer or icon) with its hot spot
// (PM coordinates from the bottom left); false when there is none.
bool LoadPointerImage(HMODULE module, ULONG id, Surface* pixels, POINTL* hotspot);
// Decodes RT_BITMAP/RT_POINTER bytes (see os2/resources.h).
bool DecodeImageResource(const unsigned char* data, ULONG size, Surface* pixels, POINTL* hotspot);

}  // namespace os2
