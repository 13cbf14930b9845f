/*
 * Forwards clipboard calls to the window system for one anchor block and carries text as
 * zero-terminated copies. Text, Empty and SetText do not open the clipboard themselves, so callers
 * bracket them with Open and Close.
 */
#include "editor/engine/exec/PmClipboard.h"

#include <cstring>
#include "os2.h"

BOOL PmClipboard::Open() { return WinOpenClipbrd(hab_); }

std::string PmClipboard::Text() {
    CLIPDATA data = WinQueryClipbrdData(hab_, CF_TEXT);
    return data ? std::string(reinterpret_cast<const char*>(data)) : std::string();
}

BOOL PmClipboard::Empty() { return WinEmptyClipbrd(hab_); }

BOOL PmClipboard::SetText(const char* text, LONG length) {
    if (length < 0) return 0;
    PVOID shared = nullptr;
    // The extra byte holds the terminator, so a length of 0 still asks for one byte.
    if (DosAllocSharedMem(&shared, nullptr, static_cast<ULONG>(length) + 1, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) != NO_ERROR)
        return 0;
    std::memcpy(shared, text, static_cast<size_t>(length));
    static_cast<char*>(shared)[length] = 0;
    // The clipboard owns the memory once it took it.
    if (WinSetClipbrdData(hab_, reinterpret_cast<CLIPDATA>(shared), CF_TEXT, CFI_POINTER)) return 1;
    DosFreeMem(shared);
    return 0;
}

BOOL PmClipboard::Close() { return WinCloseClipbrd(hab_); }
