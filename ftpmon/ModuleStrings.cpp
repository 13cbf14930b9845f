#include "ftpmon/ModuleStrings.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/StringIds.h"
#include "os2/pmwin.h"
#include "os2/resources.h"
#include <mutex>
#include <unordered_map>

namespace connview {

namespace {

std::mutex cacheMutex;  // guards the two caches
// Not static objects: a window thread still running at the module's end
// may read them; the module's last step releases them (ReleaseModuleStrings).
std::unordered_map<ULONG, std::string>* strings = nullptr;
std::unordered_map<ULONG, HPOINTER>* pointers = nullptr;
std::unordered_map<ULONG, std::string>& Strings() {
    if (!strings) strings = new std::unordered_map<ULONG, std::string>;
    return *strings;
}
std::unordered_map<ULONG, HPOINTER>& Pointers() {
    if (!pointers) pointers = new std::unordered_map<ULONG, HPOINTER>;
    return *pointers;
}

}  // namespace

bool ModuleString(HAB hab, ULONG id, std::string* text) {
    std::lock_guard lock(cacheMutex);
    auto it = Strings().find(id);
    if (it == Strings().end()) {
        char buffer[256];
        LONG n = WinLoadString(hab, State().module.load(), id, sizeof buffer, buffer);
        if (n <= 0) return false;  // not kept: the module may not be bound yet
        it = Strings().emplace(id, std::string(buffer, size_t(n))).first;
    }
    *text = it->second;
    return true;
}

StringLookup ModuleStrings(HAB hab) {
    return [hab](ULONG id, std::string* text) { return ModuleString(hab, id, text); };
}

HPOINTER ModulePointer(ULONG id) {
    std::lock_guard lock(cacheMutex);
    auto it = Pointers().find(id);
    if (it != Pointers().end()) return it->second;
    HPOINTER pointer = WinLoadPointer(HWND_DESKTOP, State().module.load(), id);
    if (pointer) Pointers().emplace(id, pointer);
    return pointer;
}

void ReleaseModuleStrings() {
    std::lock_guard lock(cacheMutex);
    delete strings;
    delete pointers;
    strings = nullptr;
    pointers = nullptr;
}

}  // namespace connview
