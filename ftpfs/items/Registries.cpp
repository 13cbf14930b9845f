#include "ftpfs/items/Registries.h"

#include <array>
#include <cassert>

namespace skiffd {

namespace {
std::array<List*, kRegistryCount>& Make() {
    // Built on first use, so that objects made before start-up (tests)
    // find their registry; never destroyed, as objects may outlive main.
    static std::array<List*, kRegistryCount>* lists = [] {
        auto* a = new std::array<List*, kRegistryCount>;
        for (auto& l : *a) l = new List(true);
        return a;
    }();
    return *lists;
}
}  // namespace

void CreateRegistries() { Make(); }

List& Registry(int n) {
    assert(n >= 1 && n <= kRegistryCount);
    return *Make()[size_t(n - 1)];
}

}  // namespace skiffd
