// The "FTP Connection Error" box of a connection's error, shown by the
// window thread one at a time while the reader goes on reading. OK keeps
// the window; Cancel ends it.
#pragma once
#include "os2/pmwin.h"

namespace connview {

// Window thread (kWmErrorBox): shows the box of the error code, or queues
// it behind the box that is showing; a box already waiting for the same
// connection and code is not queued again.
MRESULT ShowErrorBox(ULONG code, ULONG objectId);

}  // namespace connview
