// The values that SetDLLGlobalVars keeps: the file manager's blocks and a
// few facts read at start. Set once on the main thread before other threads
// call in; read everywhere without a lock (the pointers are atomics so that a
// test that re-initialises does not race with a reader).
#pragma once
#include "tarncore/tarncore.h"
#include <atomic>
#include <string>

namespace tw {

struct Globals {
    std::atomic<IniData*> ini{nullptr};
    std::atomic<AppData*> app{nullptr};
    std::atomic<SizeQuery*> size{nullptr};
    std::atomic<WndData*> wnd{nullptr};
    std::atomic<FlagData*> flag{nullptr};
    std::atomic<TWData*> tw{nullptr};
    std::atomic<BblData*> bbl{nullptr};
    std::atomic<HMODULE> hmod{0};
    std::atomic<LONG> cxScreen{0}, cyTitleBar{0};
    std::atomic<ULONG> minorVersion{0};
    char homeDir[260] = {};  // copy of AppData 18884, the exception log's folder
};

Globals& G();
inline IniData* Ini() { return G().ini.load(std::memory_order_acquire); }
inline AppData* App() { return G().app.load(std::memory_order_acquire); }
inline WndData* Wnd() { return G().wnd.load(std::memory_order_acquire); }
inline FlagData* Flag() { return G().flag.load(std::memory_order_acquire); }
inline TWData* Tw() { return G().tw.load(std::memory_order_acquire); }
inline BblData* Bbl() { return G().bbl.load(std::memory_order_acquire); }

// TARNCORE's version text, written to AppData 23480.
inline constexpr const char* kCoreVersion = "Version 1.01.01";

// Forgets every kept block (tests re-initialise between cases).
void ResetGlobalsForTesting();

}  // namespace tw
