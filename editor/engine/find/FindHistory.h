// The find and replace histories: 20 texts each, the most recent first.
// Each text lives twice, as a heap copy (the history entry the searches
// and dialogs use) and as its row of "FindList" or "ReplaceList" (what the
// settings file stores); every change changes both together, and no text
// is longer than 127 characters. The histories are changed on the window
// thread and read by the search threads; one lock keeps them whole.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include "os2/types.h"
#include "editor/records/FindSettings.h"

namespace qp {

enum class History { Find, Replace };

// Makes the heap entries anew from the installed rows (after the settings
// were read): rows are cut to 127 characters and closed up, so that the
// used entries come first, and the current entries follow their texts. An
// entry whose copy cannot be allocated stays missing. False when any copy
// failed.
bool RebuildHistories();
// Frees every heap entry (the rows stay).
void FreeHistories();

// The text of an entry; nullopt for an index outside 0..19 or a missing
// entry (an empty entry gives an empty text).
std::optional<std::string> HistoryText(History history, LONG index);
// The texts of the used entries in order.
std::vector<std::string> HistoryTexts(History history);
// The number of used (non-empty) entries.
LONG UsedHistoryEntries(History history);
// The position of the text among the used entries; the number of used
// entries when it is not one of them.
LONG HistoryIndexOf(History history, const std::string& text);

// Makes the text (cut to 127 characters) the current entry of the history:
// an equal entry (exact comparison) is taken where it stands; otherwise
// every entry moves one place down, the twentieth dropping out, and the
// text becomes entry 0. Returns the index, or -1 when memory ran out (the
// history is then as it was).
LONG AddToHistory(History history, const std::string& text);

// Deletes from a history as the Delete key in a dialog's box does: without
// `all`, the entry at the index is removed and the entries behind it move
// up; with `all`, every used entry becomes empty. Nothing for an index
// above 20 or an empty history, and nothing (false) for an index at or
// beyond the used entries.
bool DeleteFromHistory(History history, LONG index, bool all);

// The current find and replace texts (the entries FindOptions names);
// nullopt when that entry is missing.
std::optional<std::string> CurrentFindText();
std::optional<std::string> CurrentReplaceText();

// Installs the settings record and the history rows that the start-up read
// (null: the stand-ins) and rebuilds the heap entries from them.
void InstallFindRecords(FindSettings* settings, HistoryRows* findRows, HistoryRows* replaceRows);

} // namespace qp

// Makes the text the current find entry (the dialogs' history rule). The
// selection hooks call it when a selected word or line becomes the find text.
void AddFindHistory(const char* text);

namespace qp {
// Puts AddFindHistory into the edit keys' hooks, so that SelectLine and
// SelectWord feed the find history. Done when the program starts; a test
// that cleared the hooks calls it again.
void InstallFindHooks();
} // namespace qp
