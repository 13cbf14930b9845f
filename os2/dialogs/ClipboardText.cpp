// Text on the clipboard for the controls that cut and paste.
#include "os2/dialogs/ClipboardText.h"
#include "os2/doscalls.h"
#include <cstring>

namespace os2::dlg {

// Moves text between a std::string and the clipboard, pairing each successful open with a close
// before returning.
std::string QueryClipboardText(HAB hab) {
    std::string text;
    if (!WinOpenClipbrd(hab)) return text;
    // Copied before the close, while the clipboard's block can still be read.
    if (CLIPDATA d = WinQueryClipbrdData(hab, CF_TEXT)) text = reinterpret_cast<const char*>(d);
    WinCloseClipbrd(hab);
    return text;
}

bool SetClipboardText(HAB hab, const std::string& text) {
    PVOID mem = nullptr;
    if (DosAllocSharedMem(&mem, nullptr, ULONG(text.size() + 1), PAG_COMMIT | OBJ_GIVEABLE | PAG_READ | PAG_WRITE) || !mem) return false;
    std::memcpy(mem, text.c_str(), text.size() + 1);
    if (!WinOpenClipbrd(hab)) { DosFreeMem(mem); return false; }
    WinEmptyClipbrd(hab);
    bool ok = WinSetClipbrdData(hab, CLIPDATA(reinterpret_cast<uintptr_t>(mem)), CF_TEXT, CFI_POINTER);
    // An accepted block belongs to the clipboard, so it is freed here only when the handover
    // failed.
    if (!ok) DosFreeMem(mem);
    WinCloseClipbrd(hab);
    return ok;
}

}  // namespace os2::dlg
