/*
 * Edits the fixed rows in place by shifting them as blocks; zeroed rows are the free ones, and the
 * last name drops off when Add finds the list full.
 */
#include "editor/records/FileHistory.h"

#include <cstring>
#include <strings.h>

void FileHistory::Add(const char* name) {
    for (auto& entry : entries)
        if (strcasecmp(entry, name) == 0) return;
    // A plain shift: every entry moves down one place.
    std::memmove(entries[1], entries[0], sizeof entries - sizeof entries[0]);
    std::strncpy(entries[0], name, kHistoryNameSize - 1);
    entries[0][kHistoryNameSize - 1] = 0;
}

void FileHistory::Remove(const char* name) {
    for (int i = 0; i < kHistoryEntries; ++i) {
        if (strcasecmp(entries[i], name) != 0) continue;
        // For the last row, i = 19, the length is 0 and nothing moves.
        std::memmove(entries[i], entries[i + 1], size_t(kHistoryEntries - 1 - i) * kHistoryNameSize);
        std::memset(entries[kHistoryEntries - 1], 0, kHistoryNameSize);
        return;
    }
}
