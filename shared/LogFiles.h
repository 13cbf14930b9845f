// TARNCORE's text logs: "tw_msg.log", "tw_ops.log", "tw_debug.log" and
// "tw_query.log" in the log directory of AppData. Every entry opens the file,
// appends and closes it, so that a log survives a crash and can be read while
// the program runs. The writers may be called from any thread.
#pragma once
#include "os2/types.h"
#include <string>

namespace tw {

// Appends a line to "tw_msg.log" (with the once-per-start header line).
void LogMsg(const char* text, BOOL fAlarm);
// Appends an entry to "tw_debug.log"; nothing without AppData.
void LogDebugMsg(const char* text, BOOL fAlarm);
// Appends to "tw_query.log".
void LogQueryMsg(const char* text, BOOL fHeader, BOOL fBlankLine);

// The Linux path of a log file: the log directory of AppData (a Linux path or
// a drive path), else the user's state folder ($TW_LOG_DIR, else
// $XDG_STATE_HOME/tarnwell, else ~/.local/state/tarnwell).
std::string LogPath(const char* fileName);
// Appends an operations-style line to a log of the log directory.
void LogLine(const char* fileName, const char* text);
// A directory and a file name joined as the logs join them: a directory of
// more than three characters gets a separator, a root ("D:\", "/") none;
// the result is a Linux path.
std::string JoinLogDir(std::string dir, const char* fileName);
// The user's state folder, created when missing.
std::string StateDir();
// A path of the platform ("C:\X\Y", or a Linux path) as a Linux path.
std::string LinuxPath(const std::string& path);

// Maps errno to the platform's return code.
ULONG ErrnoToRc(int err);

}  // namespace tw
