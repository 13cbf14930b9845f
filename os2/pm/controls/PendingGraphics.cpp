// A weak stand-in for a graphics call that the graphics part may not
// provide yet (bitmaps from resources); its own definition replaces it.
#include "os2/pmgpi.h"
#include "os2/pmwin.h"

extern "C" {
__attribute__((weak)) HBITMAP APIENTRY GpiLoadBitmap(HPS, HMODULE, ULONG, LONG, LONG) { return 0; }
}
