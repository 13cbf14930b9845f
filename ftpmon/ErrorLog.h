// CONNVIEW's error log "tw_error.log" beside the file manager's program
// (AppData's program path), or in the boot drive's root without one. Each
// entry opens, appends to and closes the file; an entry that cannot be
// written is dropped.
#pragma once
#include "os2/doscalls.h"
#include <string>

struct AppData;

namespace connview {

// "\nLogged @ h:mm:ss:hh am on mm/dd/yy\ntext\n" with the 12-hour clock.
std::string FormatLogEntry(const DATETIME& when, const char* text);
// The log's path: the folder of the program path (up to its last '\' or
// '/') and "tw_error.log", or "X:\tw_error.log" on the boot drive.
std::string ErrorLogPath(const AppData* app);
// Appends one entry stamped with the current time.
void LogError(const char* text);

}  // namespace connview
