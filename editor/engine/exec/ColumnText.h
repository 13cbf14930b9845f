// The pieces of a column block and its column block text. Internal to the
// executor.
#pragma once
#include <vector>
#include "editor/engine/exec/BlockShared.h"

namespace block {

// One line's piece of a column block.
struct Piece {
    LONG offset, length, line;
};

// The pieces of the rectangle, line by line (the offsets of its left and
// right column on each line, snapped behind tabs), and its column block
// text: each piece followed by the buffer's line end. False when memory ran
// out. The cursor ends on the rectangle's last line.
bool CollectColumn(EditCursor* cur, const Rect& r, std::vector<Piece>* pieces, ByteArea* text);

// Deletes the pieces, the last first so that the others keep their offsets.
// Column pieces hold no line end, so no line moves.
void DeletePieces(EditCursor* cur, const std::vector<Piece>& pieces);

// The longest line (without CR and LF) and the number of line feeds.
void MeasureLines(const char* text, LONG length, LONG* width, LONG* lineFeeds);

}  // namespace block
