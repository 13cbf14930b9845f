// What the engine's worker threads read of the editor's Main object: its
// anchor block, whether it exists, closes or aborts, the autosave switch
// and semaphores, and the start-up state. The editor's start-up fills it
// when it creates Main and clears it when Main goes; the workers only read
// it, except AutoSaveEnabled, which the autosave thread keeps.
#pragma once
#include <atomic>
#include "os2/types.h"

struct MainState {
    std::atomic<LONG> Exists{0};
    std::atomic<HAB> hab{0};
    std::atomic<LONG> Closing{0};
    std::atomic<LONG> Closed{0};
    std::atomic<LONG> Abort{0};
    // The autosave thread runs and keeps running while it is set.
    std::atomic<LONG> AutoSaveEnabled{0};
    // Set while a start spreads its files over several main windows.
    std::atomic<LONG> LoadingWindows{0};
    // Open editor main windows (slots 0 to 9).
    std::atomic<LONG> MWndCount{0};
    // Posted to wake the autosave thread early (the close posts it to end it).
    std::atomic<HEV> AutosaveSem{0};
    // Posted by the autosave thread when it ends.
    std::atomic<HEV> AutosaveEnded{0};
};

MainState& EditorMain();
