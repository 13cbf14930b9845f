/*
 * Builds log entries and appends them to one of four files. A writer takes the time through Now,
 * prints the entry with Format, limits it with Cut and passes it to Append, which resolves the
 * path, opens the file, writes and closes it again, so no handle outlives a call. The one piece of
 * state kept here is the replaceable clock, guarded by its mutex.
 */
#include "editor/startup/QuillpadLogs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include "editor/startup/EditorState.h"
#include "os2.h"
#include "os2/internal/ConfigDirs.h"
#include "os2/internal/DriveTable.h"
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"

namespace quillpad {
namespace {

constexpr size_t kEntrySize = 852;

struct Stamp {
    int hour, minute, second, milli, hundredths, month, day, year;
    char ampm;
};

std::mutex clockMutex;
std::function<DATETIME()> testClock;  // clockMutex

// Splits the time for a 12-hour stamp: hour 0 becomes (0 + 11) % 12 + 1 = 12 with 'a', hour 13
// becomes 1 with 'p'. The clock counts hundredths, so 37 turns into 370 milliseconds.
Stamp Now() {
    DATETIME dt = LogTime();
    Stamp s{};
    s.hour = (dt.hours + 11) % 12 + 1;
    s.ampm = dt.hours < 12 ? 'a' : 'p';
    s.minute = dt.minutes;
    s.second = dt.seconds;
    s.hundredths = dt.hundredths;
    s.milli = dt.hundredths * 10;
    s.month = dt.month;
    s.day = dt.day;
    s.year = dt.year % 100;
    return s;
}

// Opens a log for appending (created when new, shared); 0 when it did not
// open, after the box the rules ask for.
HFILE OpenLog(const std::string& name) {
    HFILE h = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(name.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == NO_ERROR) {
        ULONG at = 0;
        // A fresh handle points at offset 0; without this seek the entry would overwrite the start
        // of an existing log.
        DosSetFilePtr(h, 0, FILE_END, &at);
        return h;
    }
    Main* main = MainObject();
    bool quiet = Settings().AutoLock || !main || !MainWindowAt(main->AMwnd) || rc == ERROR_PATH_NOT_FOUND ||
                 rc == ERROR_ACCESS_DENIED || rc == ERROR_WRITE_PROTECT;
    if (!quiet && Editor().logOpenFailed)
        Editor().logOpenFailed(Format("Failed to open:\n\n %s  [%lu]", name.c_str(), (unsigned long)rc));
    return 0;
}

void Append(const char* name, const std::string& entry) {
    std::string path = LogFileName(name);
    if (path.empty()) return;
    HFILE h = OpenLog(path);
    if (!h) return;
    ULONG written = 0;
    DosWrite(h, entry.data(), ULONG(entry.size()), &written);
    DosClose(h);
}

std::string Cut(std::string s) {
    // Cutting happens after formatting, so the stamp survives and an overlong text loses its tail,
    // closing line break included.
    if (s.size() > kEntrySize) s.resize(kEntrySize);
    return s;
}

}  // namespace

DATETIME LogTime() {
    {
        // A test clock runs with the mutex held, so it must not call LogTime or SetLogClock
        // itself.
        std::lock_guard lock(clockMutex);
        if (testClock) return testClock();
    }
    DATETIME dt{};
    DosGetDateTime(&dt);
    return dt;
}

void SetLogClock(std::function<DATETIME()> clock) {
    std::lock_guard lock(clockMutex);
    testClock = std::move(clock);
}

std::string Format(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and ap stays good for the
    // printing pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string s(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, ap);
    va_end(ap);
    return s;
}

std::string LogFileName(const char* name) {
    std::string dir = Editor().IniDir;
    if (dir.empty()) {
        // The file manager's log directory, else the user's state folder,
        // as the file manager's own logs choose it.
        const AppData* app = Editor().app;
        if (app && app->szLogDir[0]) dir.assign(app->szLogDir, strnlen(app->szLogDir, sizeof app->szLogDir));
        else if (std::string folder = os2::LogDir(); !folder.empty()) dir = folder;
        if (!dir.empty() && dir[0] == '/') dir = os2::DrivePathOf(dir);
        if (dir.empty()) return {};
    }
    // A root such as "D:\" has 3 characters and already ends in a backslash; "D:\Q" has 4 and
    // needs one added.
    if (dir.size() >= 4) return dir + "\\" + name;
    return dir + name;
}

void WriteErrorLog(const std::string& text, bool alarm) {
    if (text.empty()) return;
    if (alarm && Editor().alarm) Editor().alarm();
    Stamp s = Now();
    Append("qp_error.log", Cut(Format("\nLogged @ %d:%02d:%02d:%03d %c%s on %02d/%02d/%02d %s\n%s\n", s.hour, s.minute,
                                      s.second, s.milli, s.ampm, "m", s.month, s.day, s.year, kEditorVersion,
                                      text.c_str())));
}

void WriteDebugLog(const std::string& text) {
    if (text.empty()) return;
    Stamp s = Now();
    Append("qp_debug.log", Cut(Format("\nLogged @ %d:%02d:%02d:%03d %c%s on %02d/%02d/%02d %s\n%s\n", s.hour, s.minute,
                                      s.second, s.milli, s.ampm, "m", s.month, s.day, s.year, kEditorVersion,
                                      text.c_str())));
}

// Unlike in the error and debug logs, empty text still gives a stamped line, and the line break
// leads the entry instead of ending it.
void WriteOpsLog(const std::string& text) {
    if (!MainObject()) return;
    Stamp s = Now();
    Append("tw_ops.log", Cut(Format("\r\n%02d/%02d/%02d %d:%02d:%02d:%03d %c%s - %s", s.month, s.day, s.year, s.hour,
                                    s.minute, s.second, s.milli, s.ampm, "m", text.c_str())));
}

std::string DumpEntry(const DumpLine& line) {
    std::string entry;
    if (line.header) {
        Stamp s = Now();
        entry = "\n/" + std::string(39, '*') + "/" +
                Format("\nLogged @ %d:%02d:%02d:%02d %c%s on %02d/%02d/%02d\n", s.hour, s.minute, s.second,
                       s.hundredths, s.ampm, "m", s.month, s.day, s.year);
    }
    entry += line.text + "\r\n";
    if (line.blank) entry += "\r\n";
    // The limit covers header, text and line ends together: a 900-character text without header
    // keeps 852 characters and loses its CR LF.
    return Cut(entry);
}

void WriteDumpLines(const std::vector<DumpLine>& lines) {
    std::string all;
    // Each line is cut on its own, so the joined block may be longer than 852 bytes.
    for (const DumpLine& line : lines) all += DumpEntry(line);
    if (!all.empty()) Append("qp_dump.log", all);
}

void WriteDumpLog(const std::string& text, bool header, bool blankLine) {
    WriteDumpLines({DumpLine{text, header, blankLine}});
}

}  // namespace quillpad
