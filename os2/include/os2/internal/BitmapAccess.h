// What the window services need of bitmaps beyond the Gpi calls: making a
// bitmap of ready pixels (pointers, icons, bitmap buttons) and reading a
// bitmap's pixels back to draw them their own way.
#pragma once
#include "os2/types.h"
#include "os2/internal/Surface.h"

namespace os2 {

// A bitmap holding the given pixels (0xAARRGGBB, rows top-down); alpha
// below 255 lets what is under it show through when it is drawn.
HBITMAP CreateBitmapFromSurface(Surface pixels);
// A copy of a bitmap's pixels; false for a bad handle.
bool CopyBitmapPixels(HBITMAP hbm, Surface* out);

}  // namespace os2
