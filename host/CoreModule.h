// TARNCORE loaded as a module, as the file manager loads it: the library is
// found beside the program (../lib), on $TW_MODULE_PATH, or by the loader's
// own search, and its exports are resolved by name.
#pragma once
#include "tarncore/AppHeap.h"
#include "tarncore/tarncore.h"
#include <string>

struct CoreModule {
    void* handle = nullptr;
    ULONG (*SetDLLGlobalVars)(IniData*, AppData*, SizeQuery*, WndData*, FlagData*, TWData*, BblData*, HMODULE) = nullptr;
    void (*PostErrorMsg)(USHORT, BOOL, USHORT) = nullptr;
    void (*PostInfoMsg)(USHORT, BOOL, BOOL, BOOL) = nullptr;
    void (*LogOpsMsg)(PCSZ) = nullptr;
    ULONG (*TwBlockRef)(const void*) = nullptr;
    void (*TwBlockUnref)(ULONG) = nullptr;
    BOOL (*TwFillPrintDefaults)(IniData*) = nullptr;
    void (*TwHeadlessRegisterMessage)(HMODULE, ULONG, PCSZ) = nullptr;
    ULONG (*TwHeadlessQueryText)(HWND, PSZ, ULONG) = nullptr;
    void (*TwHeadlessSetWindowWord)(HWND, LONG, ULONG) = nullptr;
    void (*TwHeadlessSetSize)(HWND, LONG, LONG) = nullptr;
    void (*TwUseWindowSystem)(BOOL) = nullptr;
    void (*CreateBubbleWindow)(HWND, BblData*) = nullptr;
    BOOL (*TWHookInput)(HAB, struct _QMSG*, ULONG) = nullptr;

    // Loads the library and resolves every export; the error text on failure.
    bool Load(std::string* error);
};
