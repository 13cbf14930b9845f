// The question before a modified buffer is closed: "Window %d - buffer %d
// file not saved" with Yes, No and Cancel.
#pragma once
#include "editor/engine/EditBuffer.h"
#include "os2/types.h"

namespace qp {

// 1120 Yes, 1122 No or 2 Cancel; 1122 without asking for the Collector,
// the Clipboard view, a buffer that is not modified and a view-mode one.
LONG QuerySaveBuffer(EditBuffer* buf, LONG eWnd);

} // namespace qp
