// The undo ring of a buffer: recording changes, groups, undo and redo, and
// marking the lines that recorded changes touched.
#pragma once
#include "editor/engine/EditBuffer.h"
#include "editor/engine/UndoRecord.h"

// The ring's limit M in bytes (UndoMaxSize KB).
LONG UndoLimit();

// Appends a record (type 0 deletion, 1 insertion, 2 group marker). 1 when it
// was recorded while the ring was not full; 0 otherwise.
BOOL RecordUndo(EditBuffer* buf, LONG offset, LONG line, LONG length, LONG lineFeeds,
                const char* data, LONG type);

// Opens a group: UndoDepth + 1, then a marker. Returns 1.
BOOL BeginUndoGroup(EditBuffer* buf);
// Closes a group: a marker, then UndoDepth - 1 (never below 0). Returns 1.
BOOL EndUndoGroup(EditBuffer* buf);

// Undoes the newest record not yet undone, or the whole group it closes; 0
// when nothing is left to undo.
BOOL UndoStep(EditBuffer* buf);
// Redoes the oldest undone record or group; 1.
BOOL RedoStep(EditBuffer* buf);

// True when UndoStep or RedoStep would have something to do.
bool CanUndo(const EditBuffer* buf);
bool CanRedo(const EditBuffer* buf);

// Marks (or unmarks) the lines that recorded changes touched and offers to
// copy them into the Collector. 0 when the ring holds no record.
BOOL MarkModifiedLines(EditBuffer* buf);

// Forgets every record: the ring is empty and the loss is noted, so that
// undoing never claims the text is back as loaded.
void DiscardUndoRecords(EditBuffer* buf);

// Starts the undo store afresh: a new empty area of 1100 bytes (capacity
// 1000), positions and group depth 0, the full and not-undoable flags
// cleared. `lost` says that the text no longer matches the file as loaded
// or saved (UndoLost), so undoing never clears Modified. 0 when memory ran
// out; the buffer then keeps its old, emptied ring.
BOOL RestartUndoStore(EditBuffer* buf, BOOL lost);

// Reads the header of the record at a ring position (for tests and dumps).
UndoRecord UndoRecordAt(const EditBuffer* buf, LONG pos);
