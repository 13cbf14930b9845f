// CONNVIEW's strings and pointers, loaded from its own module the first
// time they are needed and kept for the life of the module.
#pragma once
#include "ftpmon/StatusText.h"
#include "os2/types.h"
#include <string>

namespace connview {

// The string with that id (up to 255 bytes); false when there is none.
bool ModuleString(HAB hab, ULONG id, std::string* text);
// ModuleString as a StringLookup.
StringLookup ModuleStrings(HAB hab);
// One of the pointers 1000, 1001, 1002 (0 when it cannot be loaded).
HPOINTER ModulePointer(ULONG id);
// Frees the two caches at the module's end, once no thread of it runs.
void ReleaseModuleStrings();

}  // namespace connview
