// Where the save and autosave write their log lines: the editor's error
// log, its debug log (only while the debug switch is on) and the file
// manager's operations log. The editor's start-up installs the writers;
// until then the lines go nowhere. Each call formats its line completely
// before it hands it on, so lines of different threads never mix.
#pragma once
#include <atomic>
#include <functional>
#include <string>

namespace qp {

struct LogWriters {
    std::function<void(const std::string& text, bool alarm)> errorLog;
    std::function<void(const std::string& text)> debugLog;
    // Installed only while the file manager's operations-log switch is on.
    std::function<void(const std::string& text)> opsLog;
};
LogWriters& Logs();

// The debug switch as copied at the editor's start.
std::atomic<bool>& DebugOn();

void WriteErrorLog(const std::string& text, bool alarm);
// Writes only while DebugOn().
void WriteDebugLog(const std::string& text);
void WriteOpsLog(const std::string& text);

// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The system's text for an OS/2 return code, never empty.
std::string ErrorTextOf(unsigned long rc);

} // namespace qp
