// Last error of each anchor block, and the error information block that
// WinGetErrorInfo hands out: ERRINFO, then the offsets of the message
// strings, then the strings.
#include "os2/pm/WindowSystem.h"
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace os2::pm {

namespace {
std::mutex errorMutex;
// Each anchor block has at most one entry, its latest error; no entry means no error.
std::unordered_map<HAB, ERRORID> lastErrors;  // errorMutex

struct ErrorText {
    ULONG code;
    const char* name;
    const char* text;
};
// A code missing from this table is still reported by WinGetErrorInfo, under a general name and
// text.
const ErrorText errorTexts[] = {
    {PMERR_INVALID_HWND, "PMERR_INVALID_HWND", "An invalid window handle was specified."},
    {PMERR_INVALID_HMQ, "PMERR_INVALID_HMQ", "An invalid message queue handle was specified."},
    {PMERR_PARAMETER_OUT_OF_RANGE, "PMERR_PARAMETER_OUT_OF_RANGE", "The value of a parameter was not within the defined valid range."},
    {PMERR_CALL_FROM_WRONG_THREAD, "PMERR_CALL_FROM_WRONG_THREAD", "The call was made from a thread that does not own the window."},
    {PMERR_RESOURCE_NOT_FOUND, "PMERR_RESOURCE_NOT_FOUND", "The resource could not be found."},
    {PMERR_INVALID_STRING_PARM, "PMERR_INVALID_STRING_PARM", "An invalid string parameter was specified."},
    {PMERR_INVALID_FLAG, "PMERR_INVALID_FLAG", "An invalid bit was set in a flags parameter."},
    {PMERR_INVALID_HACCEL, "PMERR_INVALID_HACCEL", "An invalid accelerator table handle was specified."},
    {PMERR_INVALID_HPTR, "PMERR_INVALID_HPTR", "An invalid pointer handle was specified."},
    {PMERR_INVALID_HENUM, "PMERR_INVALID_HENUM", "An invalid enumeration handle was specified."},
    {PMERR_NO_MSG_QUEUE, "PMERR_NO_MSG_QUEUE", "The calling thread has no message queue."},
    {PMERR_MSG_QUEUE_ALREADY_EXISTS, "PMERR_MSG_QUEUE_ALREADY_EXISTS", "The thread already has a message queue."},
    {PMERR_CLIPBOARD_NOT_OPEN, "PMERR_CLIPBOARD_NOT_OPEN", "The clipboard is not open."},
    {PMERR_HOOK_NOT_SET, "PMERR_HOOK_NOT_SET", "The hook is not set."},
    {PMERR_INVALID_PARAMETERS, "PMERR_INVALID_PARAMETERS", "The parameters are not valid."},
    {PMERR_INVALID_SWITCH_HANDLE, "PMERR_INVALID_SWITCH_HANDLE", "An invalid switch-list handle was specified."},
    {PMERR_INVALID_CLASS, "PMERR_INVALID_CLASS", "The window class is not registered."},
    {PMERR_INVALID_CLASS_NAME, "PMERR_INVALID_CLASS_NAME", "An invalid class name was specified."},
    {PMERR_NOT_A_MENU, "PMERR_NOT_A_MENU", "The window is not a menu."},
    {PMERR_HEAP_OUT_OF_MEMORY, "PMERR_HEAP_OUT_OF_MEMORY", "There is not enough memory."},
};
}  // namespace

// A new error replaces one not yet fetched. Severity goes into the high half of the identifier and
// the code into the low half: severity 4 with code 0x1001 gives 0x00041001.
void SetError(ULONG pmerr, USHORT severity) {
    HAB hab = CurrentHab();
    std::lock_guard lock(errorMutex);
    lastErrors[hab] = MAKEERRORID(severity, pmerr);
}

void ClearError() {
    std::lock_guard lock(errorMutex);
    lastErrors.erase(CurrentHab());
}

}  // namespace os2::pm

using namespace os2::pm;

// Reading an error removes it, so a second call returns 0 until another error is set. The entry is
// looked up by the handle passed in, not by the calling thread's own.
ERRORID APIENTRY WinGetLastError(HAB hab) {
    std::lock_guard lock(errorMutex);
    auto it = lastErrors.find(hab);
    if (it == lastErrors.end()) return 0;
    ERRORID id = it->second;
    lastErrors.erase(it);
    return id;
}

// This fetches the error through WinGetLastError and so uses it up, even if the allocation below
// fails. The result is a single block owned by the caller, who gives it back with
// WinFreeErrorInfo.
PERRINFO APIENTRY WinGetErrorInfo(HAB hab) {
    ERRORID id = WinGetLastError(hab);
    if (!id) return nullptr;
    const char* name = "PMERR_UNKNOWN";
    const char* text = "An error occurred in the window system.";
    for (auto& e : errorTexts)
        if (e.code == ERRORIDERROR(id)) { name = e.name; text = e.text; }
    // Both lengths include the terminating zero, as the strings are copied with it.
    size_t nameLen = std::strlen(name) + 1, textLen = std::strlen(text) + 1;
    size_t offsets = sizeof(ERRINFO);
    // Two USHORT offsets stand between the structure and the strings, one for the name and one for
    // the text. All offsets count from the start of the block: "PMERR_INVALID_HWND" takes 19
    // bytes, so its text begins at strings + 19.
    size_t strings = offsets + 2 * sizeof(USHORT);
    size_t total = strings + nameLen + textLen;
    auto* block = static_cast<BYTE*>(std::calloc(1, total));
    if (!block) return nullptr;
    auto* info = reinterpret_cast<ERRINFO*>(block);
    info->cbFixedErrInfo = sizeof(ERRINFO);
    info->idError = id;
    // The detail level matches the two strings, the name first and then the explanation.
    info->cDetailLevel = 2;
    info->offaoffszMsg = ULONG(offsets);
    info->offBinaryData = 0;
    USHORT off[2] = {USHORT(strings), USHORT(strings + nameLen)};
    std::memcpy(block + offsets, off, sizeof(off));
    std::memcpy(block + strings, name, nameLen);
    std::memcpy(block + strings + nameLen, text, textLen);
    return info;
}

BOOL APIENTRY WinFreeErrorInfo(PERRINFO perrinfo) {
    // Structure, offsets and strings share one allocation, so one free releases them all; a null
    // pointer is accepted and does nothing.
    std::free(perrinfo);
    return TRUE;
}
