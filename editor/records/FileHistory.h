// A list of 20 file names of 260 characters, most recent first: a main
// window's history of the files it loaded.
#pragma once
#include "os2/types.h"

constexpr int kHistoryEntries = 20;
constexpr int kHistoryNameSize = 260;

struct FileHistory {
    char entries[kHistoryEntries][kHistoryNameSize] = {};
    // Puts a new name in front; a name already present (ignoring case)
    // stays where it is. Every entry moves down one place.
    void Add(const char* name);
    // Empties the entry equal to the name (ignoring case); the later ones
    // move up.
    void Remove(const char* name);
};
