// The edit switches and restore state of one edit window index: 20 records
// for the whole editor (the edit window tables are indexed by edit window
// index, not by main window), stored whole under "ASettings" in
// "QUILLPAD.INI". The start-up installs the table it read; until then a
// table of defaults stands in.
#pragma once
#include <cstddef>
#include "os2/types.h"

constexpr int kEditOptionsCount = 20;

// One record of 364 bytes, a file format.
struct EditOptions {
    LONG reserved0 = 0;
    LONG RightMargin = 78;          // wrap column
    LONG WordWrap = 0;
    LONG ViewWrap = 0;              // line wrap of the view
    LONG InsertMode = 1;            // 1 insert, 0 overwrite
    LONG AutoIndent = 1;
    LONG CursorState[11] = {};      // the edit cursor's state; the first is its byte offset
    LONG BlockState[6] = {};        // the edit cursor's block state
    LONG ColumnBlocking = 0;        // 1 column blocks, 0 line blocks
    LONG PersistentBlocking = 0;    // the block stays when the cursor moves
    char FileName[260] = {};        // empty when the record is free
    LONG reserved360 = 0;
};
static_assert(sizeof(EditOptions) == 364);
static_assert(offsetof(EditOptions, RightMargin) == 4 && offsetof(EditOptions, ViewWrap) == 12 &&
              offsetof(EditOptions, CursorState) == 24 && offsetof(EditOptions, BlockState) == 68 &&
              offsetof(EditOptions, ColumnBlocking) == 92 && offsetof(EditOptions, PersistentBlocking) == 96 &&
              offsetof(EditOptions, FileName) == 100);

// The 20 records in use (never null).
EditOptions* EditOptionsTable();
// Installs the records of the settings; null puts the defaults back.
void SetEditOptionsTable(EditOptions* table);

// The record of an edit window index; an index outside 0..19 gets a spare
// record, so that callers never write outside the table.
EditOptions& EditOptionsAt(LONG index);
