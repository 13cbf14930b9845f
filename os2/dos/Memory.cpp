// Memory objects: page-aligned, zeroed blocks from the C heap (so that the
// leak checker sees pointers kept in them), recorded with their flags.
#include "os2/doscalls.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Memory calls work on one map from base address to object record, guarded by memoryMutex.
// Allocation rounds the size to pages and enters the block with one reference; getting or giving
// shared memory adds one, and DosFreeMem drops one and releases the block at zero. Freeing and
// sharing need the exact base address, while setting and querying accept an address inside the
// block and find its object through Holder. Named blocks are found by comparing folded names, and
// what callers receive is the same pointer.
struct MemoryObject {
    ULONG size;       // rounded to pages
    ULONG flags;      // allocation flags as given
    bool shared;
    std::string name;  // folded "\SHAREMEM\..." or empty
    ULONG refs = 1;    // DosAllocSharedMem / DosGet...SharedMem each add one
};

std::mutex memoryMutex;
// Callers hold memoryMutex while they use the map or an iterator into it. The map is never
// destroyed, so it can still be used while static objects are torn down at exit.
std::map<char*, MemoryObject>& Objects() {
    static auto* objects = new std::map<char*, MemoryObject>;
    return *objects;
}

ULONG PageSize() { return ULONG(sysconf(_SC_PAGESIZE)); }

bool ValidAllocFlags(ULONG flag, ULONG extra) {
    // At least one permission bit is required; the next line then refuses bits outside the known
    // set.
    if (!(flag & fPERM)) return false;
    return (flag & ~ULONG(fPERM | PAG_GUARD | PAG_COMMIT | OBJ_TILE | OBJ_PROTECTED | extra)) == 0;
}

APIRET Allocate(PPVOID ppb, ULONG cb, ULONG flag, bool shared, const std::string& name) {
    ULONG page = PageSize();
    // Keeps the rounding below from wrapping round to a small size. With 4096-byte pages, 5000
    // bytes become 9095 / 4096 * 4096 = 8192.
    if (cb > 0xFFFFFFFFu - page) return ERROR_NOT_ENOUGH_MEMORY;
    ULONG size = (cb + page - 1) / page * page;
    void* memory = nullptr;
    if (posix_memalign(&memory, page, size) != 0) return ERROR_NOT_ENOUGH_MEMORY;
    std::memset(memory, 0, size);
    std::lock_guard lock(memoryMutex);
    // The reference count is not listed and so takes its default of 1, which belongs to this
    // allocation.
    Objects()[static_cast<char*>(memory)] = {size, flag, shared, name};
    *ppb = memory;
    return NO_ERROR;
}

// The object that holds p, or end().
std::map<char*, MemoryObject>::iterator Holder(void* p) {
    auto& objects = Objects();
    char* c = static_cast<char*>(p);
    // Finds the first base above p, so the entry before it is the only one that can hold p. With
    // one block at 0x1000 of size 0x1000, 0x1800 is inside, but 0x3000 steps back to the same
    // block and fails the end test.
    auto it = objects.upper_bound(c);
    if (it == objects.begin()) return objects.end();
    --it;
    return c < it->first + it->second.size ? it : objects.end();
}

// "/sharemem/buf" becomes "\SHAREMEM\BUF", so case and slash direction do not matter. A wrong
// prefix, or the prefix with nothing after it, gives an empty string, which the callers report as
// an invalid name.
std::string FoldShareName(PCSZ name) {
    std::string folded(name);
    for (char& c : folded) c = c == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(c)));
    static const std::string prefix = "\\SHAREMEM\\";
    if (folded.size() <= prefix.size() || folded.compare(0, prefix.size(), prefix) != 0) return {};
    return folded;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
    if (!ppb || cb == 0 || !ValidAllocFlags(flag, 0)) return ERROR_INVALID_PARAMETER;
    return Allocate(ppb, cb, flag, false, {});
}

APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
    if (!ppb || cb == 0 || !ValidAllocFlags(flag, fSHARE)) return ERROR_INVALID_PARAMETER;
    std::string name;
    if (pszName) {
        name = FoldShareName(pszName);
        if (name.empty()) return ERROR_INVALID_NAME;
        std::lock_guard lock(memoryMutex);
        for (auto& [base, object] : Objects())
            if (object.name == name) return ERROR_ALREADY_EXISTS;
    } else if (!(flag & fSHARE)) {
        return ERROR_INVALID_PARAMETER;
    }
    return Allocate(ppb, cb, flag, true, name);
}

APIRET APIENTRY DosFreeMem(PVOID pb) {
    std::lock_guard lock(memoryMutex);
    auto it = Objects().find(static_cast<char*>(pb));
    if (it == Objects().end()) return ERROR_INVALID_ADDRESS;
    // Other holders still use the block, so it stays in place and can still be queried.
    if (--it->second.refs > 0) return NO_ERROR;
    std::free(it->first);
    Objects().erase(it);
    return NO_ERROR;
}

APIRET APIENTRY DosSetMem(PVOID pb, ULONG cb, ULONG flag) {
    if (cb == 0) return ERROR_INVALID_PARAMETER;
    if ((flag & PAG_COMMIT) && (flag & PAG_DECOMMIT)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(memoryMutex);
    auto it = Holder(pb);
    if (it == Objects().end()) return ERROR_INVALID_ADDRESS;
    // The range must end within the object that holds its start; it may not run on into a
    // neighbour.
    if (static_cast<char*>(pb) + cb > it->first + it->second.size) return ERROR_CROSSES_OBJECT_BOUNDARY;
    // Only the permission bits in the record are replaced; the other allocation flags stay. A call
    // without permission bits, such as a plain commit, leaves them as they were.
    if (flag & fPERM) it->second.flags = (it->second.flags & ~ULONG(fPERM)) | (flag & fPERM);
    // Decommitted pages read as zero again when committed, as the platform gives them.
    if (flag & PAG_DECOMMIT) std::memset(pb, 0, cb);
    return NO_ERROR;
}

APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag) {
    if (!pcb || !pFlag) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(memoryMutex);
    auto it = Holder(pb);
    if (it == Objects().end()) return ERROR_INVALID_ADDRESS;
    ULONG rest = ULONG(it->first + it->second.size - static_cast<char*>(pb));
    // The caller's value is an upper limit, with zero for no limit. For an 8192-byte object asked
    // about at offset 4096, the rest is 4096, so 0 or 10000 gives 4096 and 100 stays 100.
    if (*pcb == 0 || *pcb > rest) *pcb = rest;
    *pFlag = (it->second.flags & fPERM) | PAG_COMMIT | (pb == it->first ? PAG_BASE : 0) |
             (it->second.shared ? PAG_SHARED : 0);
    return NO_ERROR;
}

APIRET APIENTRY DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag) {
    if (!ppb || !pszName || !(flag & fPERM)) return ERROR_INVALID_PARAMETER;
    std::string name = FoldShareName(pszName);
    if (name.empty()) return ERROR_INVALID_NAME;
    std::lock_guard lock(memoryMutex);
    for (auto& [base, object] : Objects())
        if (object.name == name) {
            // Each successful get needs its own DosFreeMem before the block can go.
            ++object.refs;
            *ppb = base;
            return NO_ERROR;
        }
    return ERROR_FILE_NOT_FOUND;
}

APIRET APIENTRY DosGetSharedMem(PVOID pb, ULONG flag) {
    if (!(flag & fPERM)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(memoryMutex);
    auto it = Objects().find(static_cast<char*>(pb));
    if (it == Objects().end() || !it->second.shared) return ERROR_INVALID_ADDRESS;
    ++it->second.refs;
    return NO_ERROR;
}

APIRET APIENTRY DosGiveSharedMem(PVOID pb, PID pid, ULONG flag) {
    if (!(flag & fPERM)) return ERROR_INVALID_PARAMETER;
    // Only this process can be the receiver; the gift then counts as one more reference, to be
    // freed like the others.
    if (pid != ULONG(getpid())) return ERROR_INVALID_PROCID;
    return DosGetSharedMem(pb, flag);
}

}
