// The one place where Linux errno values become return codes.
#pragma once
#include "os2/types.h"

namespace os2::fs {

// The return code for errno `err` of a call on a name or handle.
APIRET ErrnoToApiret(int err);

}  // namespace os2::fs
