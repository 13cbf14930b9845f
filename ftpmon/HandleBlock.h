// The handle block of the current window and of the window before it. A
// caller may still read a block, or wait on its closedEvent, right after
// the window has ended, so an ended window's block and event are freed
// only at the next FTPConnections or when the module goes.
#pragma once
#include "connview/ConnView.h"

namespace connview {

// A new zero-filled block; frees the block (and closes the event) of the
// window before. Null when there is no memory.
ConnWindowHandle* NewHandleBlock();
// The window has ended: keep its block until the next NewHandleBlock.
void RetireHandleBlock(ConnWindowHandle* block);

}  // namespace connview
