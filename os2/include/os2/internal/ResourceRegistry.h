// Where compiled resources live at run time. Each module's generated
// resource source registers its records under the module's name when the
// module is loaded; lookups go by module handle, which the module loader
// ties to the name.
#pragma once
#include "os2/types.h"
#include <cstddef>
#include <string>

namespace os2 {

struct ResourceRecord {
    ULONG type;
    ULONG id;
    const unsigned char* data;
    ULONG size;
};

// Name "" is the executable (module handle NULLHANDLE). Names compare
// without regard to case. The records must live as long as the module. A
// module may register several record arrays (one per resource description
// of its parts); they add up, and unregistering the name drops them all.
void RegisterModuleResources(const char* moduleName, const ResourceRecord* records, size_t count);
void UnregisterModuleResources(const char* moduleName);
// Ties a module handle to a module name (the module loader calls it).
void BindModuleHandle(HMODULE module, const char* moduleName);
// Asked for handles that were never bound: fills the module's name.
using ModuleNameResolver = bool (*)(HMODULE module, std::string* name);
void SetModuleNameResolver(ModuleNameResolver resolver);

// The bytes of a resource; false when the module has no such resource.
// moduleKnown tells apart a module without resources from a missing id.
bool FindResourceData(HMODULE module, ULONG type, ULONG id, const unsigned char** data, ULONG* size, bool* moduleKnown = nullptr);

}  // namespace os2
