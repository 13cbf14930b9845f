// Whether the file manager's blocks have the layout CONNVIEW was built for.
#pragma once
#include "connview/ConnView.h"

namespace connview {

enum class BlockFit {
    Fits,           // check value and sizes as expected
    ShouldUpdate,   // compatible, but IniData has another size
    NotCompatible,  // another check value, or the sizes do not add up
};

// The check value of IniData and the sum of the sizes of AppData, WndData
// and FlagData (27600), then IniData's size (51616). All four are given.
BlockFit CheckBlocks(const IniData& ini, const AppData& app, const WndData& wnd, const FlagData& flag);

}  // namespace connview
