// Moving the cursor in hex mode, 16 bytes per row, keeping its line number
// exact by counting the line feeds it passes.
#pragma once
#include "editor/engine/HexView.h"
#include "os2/types.h"

void SizeHexView(HexView* hex);
BOOL HexScroll(HexView* hex, LONG rows, BOOL redraw);       // 1
BOOL HexGoToTextEnd(HexView* hex, BOOL redraw);
BOOL HexDocEnd(HexView* hex);
BOOL HexGoToTextStart(HexView* hex, BOOL redraw);           // 1
BOOL HexDocStart(HexView* hex);
BOOL HexRowDown(HexView* hex);      // 0 on the row of the text end
BOOL HexRowUp(HexView* hex);        // 0 when cursor - 16 < 0
BOOL HexCursorDown(HexView* hex, LONG rows);
BOOL HexCursorUp(HexView* hex, LONG rows);
BOOL HexCursorLeft(HexView* hex);   // 0 at offset 0
BOOL HexCursorRight(HexView* hex);  // 1, also at the text end
BOOL HexPageDown(HexView* hex);
BOOL HexPageUp(HexView* hex);
