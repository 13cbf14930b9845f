// Building one row of an edit view in a work area: the characters of a
// text row (tabs expanded, visible tab, blank and line-end marks, window
// wrap) or of a hex row (offset, 16 bytes, their characters), and one
// colour byte per column for normal text, the block, found text, marked
// lines, the cursor mark and the margin area right of the wrap column.
// Drawing the row is the row painter's.
#pragma once
#include <cstdint>
#include "editor/engine/EngineContext.h"
#include "editor/windows/RowWorkArea.h"

// A colour byte: the low byte of the foreground value in the low four
// bits, the low byte of the background value above it, kept to 8 bits.
constexpr BYTE ColourByte(int32_t fore, int32_t back) { return BYTE((fore & 0xFF) | ((back & 0xFF) << 4)); }
constexpr LONG ForegroundOf(BYTE colour) { return colour & 0x0F; }
constexpr LONG BackgroundOf(BYTE colour) { return colour >> 4; }

// Characters of the visible marks in the display's PC code pages.
constexpr BYTE kVisibleTab = 9;
constexpr BYTE kVisibleBlank = 250;
constexpr LONG kHexRowLength = 78;

// Everything one row reads: the objects of the view and the settings,
// taken once for a pass over the rows.
struct RowContext {
    TextView* view = nullptr;
    MainWindow* main = nullptr;
    EditWindow* wnd = nullptr;
    EditCursor* cur = nullptr;
    EditBuffer* buf = nullptr;
    HexView* hex = nullptr;         // in hex mode

    LONG tabSize = 8;               // at least 1
    LONG maxLineLen = 4096;         // at least 2
    bool visibleTabs = false, visibleSpaces = false, visibleLineEnds = false;
    bool visibleBlockTabs = false, visibleBlockSpaces = false, visibleBlockLineEnds = false;
    bool columnBlock = false;       // the edit window index's column block mode
    LONG foundLength = 0;
    BYTE normal = 0, reversed = 0, selected = 0, highlight = 0, margin = 0;

    // Derived values of the row geometry.
    bool wrapShown = false;         // W: the view shows a wrap column
    LONG wrapPosition = 0;          // X: first column of the margin area
    LONG rowLimit = 0;              // L: the most columns one row takes

    bool HexMode() const { return cur && cur->Hexedit; }
    // Columns a work area needs for any row of this view.
    LONG WorkColumns() const;
};

// The objects of the view and the settings in use; false (and `ctx` not
// usable) when the main window, edit window, cursor or buffer is missing.
bool MakeRowContext(TextView* view, RowContext* ctx);

struct ComposedRow {
    LONG offset = 0;        // where the row left off: the next row starts at offset + 1
    LONG textLength = 1;    // characters to draw from column 0, at least 1
    bool lineEnd = false;   // the row ended at a line end
};

// Composes the text row that starts at `offset` on screen row `row` (the
// row only picks the line mark). Records the cursor mark's line.
ComposedRow ComposeTextRow(const RowContext& ctx, RowWorkArea& area, LONG offset, LONG row);
// Composes the hex row of the 16 bytes from `offset`; a row at or beyond
// the text end is blank.
ComposedRow ComposeHexRow(const RowContext& ctx, RowWorkArea& area, LONG offset);
