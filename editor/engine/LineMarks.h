// Line marks of a buffer (entry i holds i while line i is marked), their
// saved copy, and copying lines into the Collector with its line map.
#pragma once
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"

// The main window slot that is active (the Collector's source); set by the
// window side.
LONG& ActiveMainSlot();

// Bounded access to the mark array: lines outside it read as unmarked and
// are not written.
bool IsLineMarked(const EditBuffer* buf, LONG line);
bool SetLineMark(EditBuffer* buf, LONG line, bool marked);
LONG MarkEntries(const EditBuffer* buf);

// Copies the marks into SavedMarks; 0 without marked lines or on failure.
BOOL SaveLineMarks(EditBuffer* buf);
// Copies the saved marks back (as far as both arrays reach) and repaints.
// 0 when no marks were saved.
BOOL ReselectAllMarkedLines(EditCursor* cur);
// Zeroes the marks of that buffer and of the Collector's buffer of the same
// index, then redraws the cursor line.
BOOL ClearLineMarks(EditCursor* cur, LONG bufferIndex);
BOOL MarkLineAndRepaint(EditCursor* cur, LONG bufferIndex);
void MarkCursorLine(EditCursor* cur, LONG bufferIndex);
void SyncCollectorSelection(EditCursor* cur, LONG bufferIndex);

// Makes room in a Collector buffer's line map for count + more lines.
BOOL ReserveCollectorLines(EditBuffer* buf, LONG count, LONG more);
// The Collector map entry of a Collector line, 0 when outside the map.
LONG CollectorSourceLine(const EditBuffer* collectorBuf, LONG line);
bool SetCollectorSourceLine(EditBuffer* collectorBuf, LONG line, LONG source);

// Copies the cursor line into the Collector buffer at the Collector
// cursor of that edit window index, which then moves a line down.
BOOL CopyLineToCollector(EditCursor* cur, LONG collectorEWnd);
// Copies every line of the block into the Collector, marking each source
// line and recording the map.
BOOL CopyBlockLinesToCollector(EditCursor* cur, LONG collectorEWnd, LONG bufferIndex, LONG* sourceLine,
                               LONG* mapLine);
