// Storage of the kept blocks.
#include "shared/Globals.h"
#include <cstring>

namespace tw {

// Every kept block is reached through this one object, built on first use; C++ guarantees a single
// construction even between threads.
Globals& G() {
    static Globals globals;
    return globals;
}

void ResetGlobalsForTesting() {
    Globals& g = G();
    g.ini = nullptr; g.app = nullptr; g.size = nullptr; g.wnd = nullptr;
    g.flag = nullptr; g.tw = nullptr; g.bbl = nullptr; g.hmod = 0;
    std::memset(g.homeDir, 0, sizeof g.homeDir);
}

}  // namespace tw
