/*
 * Appends time-stamped entries to a text file. LogError formats the entry, picks the path from the
 * current AppData and opens the file for that entry alone.
 */
#include "ftpmon/ErrorLog.h"
#include "ftpmon/ModuleState.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include <cstdio>
#include <cstring>

namespace connview {

std::string FormatLogEntry(const DATETIME& t, const char* text) {
    // Hours 0 and 12 both give 12, and 13 gives 1.
    int hour = t.hours % 12 == 0 ? 12 : t.hours % 12;
    char head[96];
    std::snprintf(head, sizeof head, "\nLogged @ %d:%02d:%02d:%02d %c%s on %02d/%02d/%02d\n", hour, t.minutes,
                  t.seconds, t.hundredths, t.hours < 12 ? 'a' : 'p', "m", t.month, t.day, t.year % 100);
    return std::string(head) + (text ? text : "") + "\n";
}

std::string ErrorLogPath(const AppData* app) {
    if (app) {
        // The length is bounded because the field may be full, without a closing null.
        std::string program(app->szProgramPath, strnlen(app->szProgramPath, sizeof app->szProgramPath));
        size_t slash = program.find_last_of("\\/");
        // "C:\FM\fm.exe" gives "C:\FM\tw_error.log"; a path without a slash gives the bare name,
        // in the current directory.
        if (slash != std::string::npos) return program.substr(0, slash + 1) + "tw_error.log";
        return "tw_error.log";
    }
    // Drives count from 1 for A, so 3 stands for C if the query fails; a number outside 1 to 26
    // also gives C.
    ULONG boot = 3;
    DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &boot, sizeof boot);
    char path[32];
    std::snprintf(path, sizeof path, "%c:\\tw_error.log", char('A' + (boot >= 1 && boot <= 26 ? boot - 1 : 2)));
    return path;
}

void LogError(const char* text) {
    DATETIME now{};
    DosGetDateTime(&now);
    const std::string entry = FormatLogEntry(now, text);
    const std::string path = ErrorLogPath(State().app.load());
    HFILE file = 0;
    ULONG action = 0;
    if (DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR)
        return;
    ULONG position = 0, written = 0;
    // An existing file opens at its start, so without this step the entry would overwrite the
    // oldest ones.
    DosSetFilePtr(file, 0, FILE_END, &position);
    DosWrite(file, entry.data(), ULONG(entry.size()), &written);
    DosClose(file);
}

}  // namespace connview
