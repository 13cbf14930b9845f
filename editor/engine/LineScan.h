// Fast scans over the block chain for line feeds and bytes: whole blocks are counted
// at once, so that jumps over a large text cost one pass at memory speed.
#pragma once
#include "editor/engine/EditBuffer.h"

// The start of the line holding the offset (just behind the previous line
// feed, or 0).
LONG ScanLineStart(EditBuffer* buf, LONG offset);

// The offset of the first byte equal to `byte` at or after the offset, or
// -1 when there is none.
LONG ScanToByte(EditBuffer* buf, LONG offset, BYTE byte);

// Just behind the first line feed at or after the offset, or -1 when there
// is none.
LONG ScanPastLineFeed(EditBuffer* buf, LONG offset);

// The offset of the first line feed at or after the offset, or TextLen.
LONG ScanToLineFeed(EditBuffer* buf, LONG offset);

// From a line start, the start of the line `count` lines further down;
// stops at the last line. `moved` receives the lines actually moved.
LONG ScanLinesForward(EditBuffer* buf, LONG lineStart, LONG count, LONG* moved);

// From a line start, the start of the line `count` lines further up; stops
// at line 1. `moved` receives the lines actually moved.
LONG ScanLinesBackward(EditBuffer* buf, LONG lineStart, LONG count, LONG* moved);

// Line feeds in [from, to).
LONG ScanCountLineFeeds(EditBuffer* buf, LONG from, LONG to);
