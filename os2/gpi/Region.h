// Region objects behind HRGN handles. A region set as a PS's clip region
// belongs to that PS until it is unset, as on PM.
#pragma once
#include "os2/gpi/RegionMath.h"
#include "os2/internal/HandleTable.h"
#include <atomic>
#include <mutex>

namespace os2::gpi {

struct Region {
    std::mutex mutex;
    RectList rects;
    std::atomic<HPS> clipOf{0};
};

HandleTable<Region>& Regions();

}  // namespace os2::gpi
