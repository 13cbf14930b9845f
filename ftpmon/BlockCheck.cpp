#include "ftpmon/BlockCheck.h"

namespace connview {

BlockFit CheckBlocks(const IniData& ini, const AppData& app, const WndData& wnd, const FlagData& flag) {
    const ULONG sum = ULONG(app.cb) + wnd.cb + flag.cb;
    if (ini.ulCheckValue != kTwIniCheckValue || sum != kTwMonitorSizeSum) return BlockFit::NotCompatible;
    return ini.cb == kTwIniDataSize ? BlockFit::Fits : BlockFit::ShouldUpdate;
}

}  // namespace connview
