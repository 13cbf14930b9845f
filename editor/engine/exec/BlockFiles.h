// A block written to a file and a file read for a paste. Internal to the
// executor.
#pragma once
#include <functional>
#include "editor/engine/exec/BlockShared.h"

namespace block {

// Copies n bytes of the block, starting at byte `at` of it, into out.
using BlockBytes = std::function<void(LONG at, LONG n, char* out)>;

// Writes length bytes to the file the way a save writes a text: with
// SaveBak a backup of an existing file first, then created or replaced,
// sized and written. Every step is checked; a failure is shown with the
// name and the system's text, and the result is 0. The buffer's own file
// lock is not touched.
BOOL WriteBlockFile(EditCursor* cur, const char* name, const BlockBytes& bytes, LONG length);

// Reads the whole file. A name that is empty, a folder, a file that cannot
// be opened or read, or one above the file size limit is reported and
// gives 0.
BOOL ReadBlockFile(EditCursor* cur, const char* name, ByteArea* data);

// The text of an OS/2 return code for messages.
std::string SystemErrorText(ULONG rc);

}  // namespace block
