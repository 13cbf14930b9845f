// The editor's state dump "qp_dump.log": the start data, the settings that
// matter most, the pointers, the Main object and every main window with its
// edit windows and buffers. Written for the menu item "Write State Dump",
// after a trapped load and at a close that carries an exception number.
#pragma once
#include <string>
#include <vector>
#include "editor/startup/QuillpadLogs.h"
#include "os2/types.h"

namespace quillpad {

// Writes the whole dump with the termination code (an exception number,
// or 0) as one append to "qp_dump.log".
void WriteStateDump(ULONG code);

// The dump's lines in order, as WriteStateDump writes them. Safe on any
// thread: the windows are read through the checked lookups under the
// window tables' lock, so nothing freed meanwhile is touched.
std::vector<DumpLine> StateDumpLines(ULONG code);

// "Stack: " and the calling thread's free stack bytes ("%s %7u"); a text
// of its own for each call.
std::string FreeStackText();
// The calling thread's free stack bytes, 0 when the stack is unknown.
unsigned long FreeStackBytes();
// Whether the heap still gives memory: "Heap ok." or "Heap empty.".
std::string GetHeapText();

}  // namespace quillpad
