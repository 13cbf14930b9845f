// The state of an edit window that shows its buffer as a hex dump, 16 bytes
// per row. The cursor itself stays the edit cursor's byte offset.
#pragma once
#include "os2/types.h"

struct HexView {
    LONG mWnd = 0;
    LONG eWnd = 0;
    LONG eBuf = 0;
    LONG TopOffset = 0;     // first byte of the top row, a multiple of 16
    LONG TopRow = 1;        // TopOffset / 16 (1 until the first scroll)
    LONG Rows = 1;          // rows that fit in the window
    SHORT Pane = 0;         // 1 hex-digit pane, 0 character pane
    SHORT Nibble = 0;       // 0 high digit, 1 low digit
    LONG Closing = 0;       // the next SizeHexView leaves hex mode
};
