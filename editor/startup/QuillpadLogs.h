// The editor's own logs in the initialisation directory: "qp_error.log",
// "qp_debug.log" (written only while the debug switch is on), the state
// dump "qp_dump.log", and lines of the file manager's "tw_ops.log". Each
// entry is formatted whole, then the file is opened shared, appended to and
// closed, so entries of different threads never mix.
#pragma once
#include <string>

namespace quillpad {

// The file name of a log: "%s\\name" for an initialisation directory of 4
// or more characters, "%sname" for a shorter one, the boot drive's root
// without one.
std::string LogFileName(const char* name);

// Appends an error entry; with `alarm` the warning alarm sounds first.
void WriteErrorLog(const std::string& text, bool alarm = false);
// Appends a debug entry. Callers write only while the debug switch is on.
void WriteDebugLog(const std::string& text);
// Appends a line to the operations log; only while the editor runs.
void WriteOpsLog(const std::string& text);
// Appends a state-dump line, with a header of stars and a time first, and
// an empty line after when asked.
void WriteDumpLog(const std::string& text, bool header, bool blankLine);

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// With the debug switch on, the formatted line goes to the debug log.
#define QP_DEBUG(...)                                                                \
    do {                                                                            \
        if (::quillpad::Editor().DebugOn) ::quillpad::WriteDebugLog(::quillpad::Format(__VA_ARGS__)); \
    } while (0)

}  // namespace quillpad
