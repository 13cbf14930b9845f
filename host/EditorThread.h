// The thread on which the editor runs: it has its own anchor block, queue
// and object window ("ObjEditor"), named in WndData and AppData, and a
// message loop until the program ends.
#pragma once
#include "HostBlocks.h"
#include "os2/doscalls.h"
#include <atomic>

class EditorThread {
public:
    bool Start(HostBlocks& blocks);
    void Stop();  // posts WM_QUIT to its window and waits for the thread
    HWND window() const { return hwnd_.load(); }

private:
    static void APIENTRY Main(ULONG_PTR self);
    HostBlocks* blocks_ = nullptr;
    TID tid_ = 0;
    HEV ready_ = 0;
    std::atomic<HWND> hwnd_{0};  // written by the thread once its window exists
};
