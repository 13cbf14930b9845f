// Pictures of loaded pointers and icons, for controls that draw them
// themselves (records of a container, icon buttons).
#pragma once
#include "os2/pmwin.h"

namespace os2::pm {

// A bitmap with the pointer's picture (alpha where it is transparent),
// made once and kept until WinDestroyPointer; NULLHANDLE for system pointers
// and bad handles. The caller must not delete it.
HBITMAP PointerBitmap(HPOINTER hptr);

}  // namespace os2::pm
