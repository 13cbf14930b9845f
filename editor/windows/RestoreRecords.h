// How each file was last edited, and the history lists built from it.
//
// The 20 `EditOptions` records ("ASettings") serve two purposes: record i
// holds the edit switches of edit window i (insert mode, auto indent, block
// modes) and the restore state of the file edit window i showed last (its
// name, cursor, block, wrap column and wrap modes). A closing buffer stores
// its state in the record of its edit window; a loaded file takes the state
// of the record that carries its name, whichever window stored it.
// A main window's `History` is a copy of the record names, in the order of
// the records.
#pragma once
#include <string>
#include <vector>
#include "editor/records/MainWindow.h"

// The whole restore state (name, cursor, block, wrap) of buffer b shown in
// edit window w goes into record w. Another record of the same name loses
// its name, so that a file has one record. Returns 1.
LONG StoreRestoreRecord(MainWindow* main, LONG eWnd, LONG eBuf);
// The same without cursor and block (the buffer's text differs from its
// file): name, wrap column and wrap modes; the block modes are cleared.
LONG StoreBufferOptions(MainWindow* main, LONG eWnd, LONG eBuf);
// A loaded buffer b in edit window w takes the record of its name (an exact,
// case-sensitive match): the cursor and block when they lie inside the
// text, the wrap column and modes, and the edit switches into record w.
// Without a record, record w's switches go back to their defaults. Returns 1.
LONG ApplyRestoreRecord(MainWindow* main, LONG eWnd, LONG eBuf);

// Empties the history entry of that name (any case); the records stay.
void RemoveHistoryName(MainWindow* main, const char* name);
// Empties the history of the slot and all 20 restore records.
void ClearHistory(MainWindow* main, LONG slot);
// Drops the records of files that no longer exist and the later duplicates
// of a name, moving the rest up with their names, and copies the names
// into the slot's history.
void CompactHistory(MainWindow* main, LONG slot);
// After a start with these files: compacts, then puts the i-th started
// file (a drive path on C: to Z:) at position i of the records, moving its
// own record there when it has one, and copies the names into the history.
void UpdateHistoryList(MainWindow* main, LONG slot, const std::vector<std::string>& started);
