// The table of every loaded module's resources.
#include "os2/internal/ResourceRegistry.h"
#include "os2/errors.h"
#include "os2/resources.h"
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace os2 {

namespace {

// Folds a name to the upper case used as the key of the module table, so lookups ignore case. A
// null name becomes an empty one. The cast is needed because toupper is undefined for negative
// char values.
std::string Upper(const char* name) {
    std::string s = name ? name : "";
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A module's resources may come from several descriptions (one per part of
// the module); each registers its own records, found in registration order.
struct ModulePart {
    // Points at the caller's array without copying it, so the records must stay in place for as
    // long as they are registered.
    const ResourceRecord* records;
    size_t count;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::vector<ModulePart>> modules;
    // Handles lead to a module name and not to its parts, so a handle may be bound before the
    // module registers its resources.
    std::map<HMODULE, std::string> handles;
    std::set<void*> copies;  // handed out by DosGetResource
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // lives past static destruction: modules unregister late
    return *registry;
}

// Atomic because it is read and called without the registry's mutex.
std::atomic<ModuleNameResolver> resolver{nullptr};

}  // namespace

void RegisterModuleResources(const char* moduleName, const ResourceRecord* records, size_t count) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<ModulePart>& parts = r.modules[Upper(moduleName)];
    // The same description registered again (the module loaded anew) replaces itself.
    for (ModulePart& part : parts)
        if (part.records == records) {
            part.count = count;
            return;
        }
    parts.push_back({records, count});
}

void UnregisterModuleResources(const char* moduleName) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Drops all parts of the module at once. Handle bindings stay, so a module registered again
    // under the same name is found through its old handle.
    r.modules.erase(Upper(moduleName));
}

void BindModuleHandle(HMODULE module, const char* moduleName) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.handles[module] = Upper(moduleName);
}

void SetModuleNameResolver(ModuleNameResolver value) { resolver = value; }

// Turns the handle into a name, by binding or else through the resolver, then searches that
// module's parts in registration order; the first match wins. On success *data points into the
// registered records, not at a copy. On failure *data and *size are left untouched, and
// moduleKnown, if given, tells a missing resource from an unknown module.
bool FindResourceData(HMODULE module, ULONG type, ULONG id, const unsigned char** data, ULONG* size, bool* moduleKnown) {
    std::string name;
    Registry& r = TheRegistry();
    {
        std::lock_guard lock(r.mutex);
        auto it = r.handles.find(module);
        if (it != r.handles.end()) name = it->second;
    }
    // The lock has been released by now: the mutex is not recursive, so a resolver that calls
    // BindModuleHandle or RegisterModuleResources would otherwise block on itself.
    if (module != NULLHANDLE && name.empty()) {
        auto resolve = resolver.load();
        if (!resolve || !resolve(module, &name)) {
            if (moduleKnown) *moduleKnown = false;
            return false;
        }
        name = Upper(name.c_str());
    }
    std::lock_guard lock(r.mutex);
    auto mod = r.modules.find(name);
    if (moduleKnown) *moduleKnown = mod != r.modules.end();
    if (mod == r.modules.end()) return false;
    for (const ModulePart& part : mod->second)
        for (size_t i = 0; i < part.count; ++i)
            if (part.records[i].type == type && part.records[i].id == id) {
                *data = part.records[i].data;
                *size = part.records[i].size;
                return true;
            }
    return false;
}

}  // namespace os2

using namespace os2;

extern "C" {

APIRET APIENTRY DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb) {
    if (!ppb) return ERROR_INVALID_PARAMETER;
    const unsigned char* data;
    ULONG size;
    bool known = false;
    if (!FindResourceData(hmod, idType, idName, &data, &size, &known)) return known ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
    // malloc(0) may return null, which would pass for a lack of memory, so an empty resource still
    // gets one byte.
    void* copy = std::malloc(size ? size : 1);
    if (!copy) return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(copy, data, size);
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Recorded so that DosFreeResource can recognise the pointer as one handed out here.
    r.copies.insert(copy);
    *ppb = copy;
    return NO_ERROR;
}

APIRET APIENTRY DosFreeResource(PVOID pb) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // A pointer that was not handed out here, or was already freed, is not in the set and is
    // refused before it reaches free.
    if (!r.copies.erase(pb)) return ERROR_INVALID_PARAMETER;
    std::free(pb);
    return NO_ERROR;
}

APIRET APIENTRY DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pulSize) {
    if (!pulSize) return ERROR_INVALID_PARAMETER;
    const unsigned char* data;
    bool known = false;
    if (!FindResourceData(hmod, idType, idName, &data, pulSize, &known)) return known ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
    return NO_ERROR;
}

}  // extern "C"
