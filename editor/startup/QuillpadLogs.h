// The editor's own logs in the initialisation directory: "qp_error.log",
// "qp_debug.log" (written only while the debug switch is on), the state
// dump "qp_dump.log", and lines of the file manager's "tw_ops.log". Each
// entry is formatted whole, then the file is opened shared, appended to and
// closed, so entries of different threads never mix.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "os2/doscalls.h"

namespace quillpad {

// The file name of a log (drive form): "%s\\name" for an initialisation
// directory of 4 or more characters, "%sname" for a shorter one; without
// one, the log folder the file manager's logs use (its log directory, else
// the user's state folder), never a drive's root.
std::string LogFileName(const char* name);

// The date and time the entries are stamped with; a test may fix it (an
// empty clock gives the system's again).
DATETIME LogTime();
void SetLogClock(std::function<DATETIME()> clock);

// Appends an error entry; with `alarm` the warning alarm sounds first.
void WriteErrorLog(const std::string& text, bool alarm = false);
// Appends a debug entry. Callers write only while the debug switch is on.
void WriteDebugLog(const std::string& text);
// Appends a line to the operations log; only while the editor runs.
void WriteOpsLog(const std::string& text);
// Appends a state-dump line, with a header of stars and a time first, and
// an empty line after when asked.
void WriteDumpLog(const std::string& text, bool header, bool blankLine);

// One line of the state dump as WriteDumpLog writes it.
struct DumpLine {
    std::string text;
    bool header = false;  // the stars and the time first
    bool blank = false;   // an empty line after
};
// The bytes WriteDumpLog writes for one line (cut to an entry's 852 bytes).
std::string DumpEntry(const DumpLine& line);
// Appends the lines as one write, so that a dump stays whole when two
// threads dump at once.
void WriteDumpLines(const std::vector<DumpLine>& lines);

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// With the debug switch on, the formatted line goes to the debug log.
#define QP_DEBUG(...)                                                                \
    do {                                                                            \
        if (::quillpad::Editor().DebugOn) ::quillpad::WriteDebugLog(::quillpad::Format(__VA_ARGS__)); \
    } while (0)

}  // namespace quillpad
