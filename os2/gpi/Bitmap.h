// Bitmaps and device contexts. A bitmap keeps its pixels as a surface of
// its own; a memory DC draws into whichever bitmap its PS has set.
#pragma once
#include <cstddef>
#include "os2/pmgpi.h"
#include "os2/internal/HandleTable.h"
#include "os2/internal/Surface.h"
#include <atomic>
#include <memory>

namespace os2::spl {
struct PrinterDevice;
}

namespace os2::gpi {

struct Bitmap {
    Surface surface;
    USHORT bitCount = 24;             // what the creator asked for; pixels are always 32-bit
    std::atomic<HPS> selectedIn{0};   // the memory PS that has it set, if any
};

struct DeviceContext {
    LONG type = OD_MEMORY;
    bool display = false;             // the screen's DC of a window PS
    std::atomic<HPS> ps{0};           // the PS associated with it
    std::shared_ptr<spl::PrinterDevice> printer;  // an OD_INFO or OD_QUEUED context's printer
};

HandleTable<Bitmap>& Bitmaps();
HandleTable<DeviceContext>& DeviceContexts();

}  // namespace os2::gpi
