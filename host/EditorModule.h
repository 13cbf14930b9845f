// QUILLPAD loaded as a module, as the file manager loads it: found by the
// module loader (beside the program, in ../lib, along $TW_MODULE_PATH) and
// its exports resolved by ordinal.
#pragma once
#include "os2/doscalls.h"
#include "tarncore/TWData.h"
#include <string>

struct EditorModule {
    HMODULE hmod = 0;
    std::string folder;  // the folder the library was loaded from, in drive form
    PSZ(APIENTRY* SetGlobalVars)(TWData*) = nullptr;
    int(APIENTRY* StartEditor)(PCSZ startDir, PCSZ iniDir, PCSZ args) = nullptr;
    HWND(APIENTRY* GetEditWndHandle)(LONG slot) = nullptr;
    HWND(APIENTRY* SetCurFileWnd)(HWND) = nullptr;
    int(APIENTRY* CloseQuillpad)(void*) = nullptr;
    int(APIENTRY* AbortQuillpad)(void*) = nullptr;

    // Loads the library and resolves the six exports; the error text on failure.
    bool Load(std::string* error);
    void Free();
};
