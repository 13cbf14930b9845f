// The eight registries, one per object type: every live object of type n is
// in Registry(n). They are created once and never destroyed.
#pragma once
#include "ftpfs/items/List.h"

namespace skiffd {

// Creates the registries (idempotent; Registry() creates them on first use too).
void CreateRegistries();
// Registry 1 to 8. n outside that range is a bug of the caller.
List& Registry(int n);

}  // namespace skiffd
