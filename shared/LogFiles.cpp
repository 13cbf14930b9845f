// The log writers and their line formats.
#include "shared/LogFiles.h"
#include "shared/Clock.h"
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include "os2/pmwin.h"
#include "os2/errors.h"
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Log text goes from the entry functions through LogPath, which settles the directory, into a
// LogWriter that opens the file, appends the pieces and closes it when it goes out of scope. With
// no directory configured the file lands in StateDir; otherwise JoinLogDir builds the path and
// LinuxPath converts it. A failed write is only remembered while the writer lives. Its destructor
// reports it through PostMessage once the file is closed, and a per-thread flag keeps that report
// from starting another.
extern "C" void APIENTRY PostMessage(ULONG rc, PCSZ pszPath);

namespace tw {

// Values without a case of their own become ERROR_GEN_FAILURE, so NO_ERROR comes back only for 0.
// LogWriter's constructor uses the result to decide which open failures stay silent.
ULONG ErrnoToRc(int err) {
    switch (err) {
        case 0: return NO_ERROR;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES: case EPERM: return ERROR_ACCESS_DENIED;
        case EROFS: return ERROR_WRITE_PROTECT;
        case ENOSPC: return ERROR_DISK_FULL;
        case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBUSY: return ERROR_SHARING_VIOLATION;
        case ENOTSUP: return ERROR_EAS_NOT_SUPPORTED;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        default: return ERROR_GEN_FAILURE;
    }
}

// Creates the levels from the top down: "/a/b" gives mkdir of "/a", then of "/a/b". Starting at 1
// skips the empty prefix before a leading slash. The results are ignored because a level that
// exists already also makes mkdir fail; a folder that could not be made shows up later, when the
// log is opened.
static void MakeDirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0700);
}

// A variable that is set but empty counts as unset. The last fallback has the user id in its name,
// so that users sharing /tmp get separate folders. MakeDirs runs on each call, so a folder deleted
// while the program runs comes back with the next entry.
std::string StateDir() {
    std::string dir;
    if (const char* d = std::getenv("TW_LOG_DIR"); d && *d) dir = d;
    else if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) dir = std::string(x) + "/tarnwell";
    else if (const char* h = std::getenv("HOME"); h && *h) dir = std::string(h) + "/.local/state/tarnwell";
    else dir = "/tmp/tarnwell-" + std::to_string(::getuid());
    MakeDirs(dir);
    return dir;
}

// "C:\X\Y" becomes "/X/Y" and a bare "C:" becomes "/". A path without a colon in second place is
// returned unchanged, backslashes included.
std::string LinuxPath(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') {
        // A drive path: drive C is the Linux root.
        std::string rest = path.substr(2);
        for (char& c : rest) if (c == '\\') c = '/';
        if (rest.empty() || rest[0] != '/') rest.insert(rest.begin(), '/');
        return rest;
    }
    return path;
}

std::string LogPath(const char* fileName) {
    AppData* app = App();
    return JoinLogDir(app ? FieldText(app->szLogDir) : std::string(), fileName);
}

// "C:\LOGS" and "tw_ops.log" become "C:\LOGS\tw_ops.log" and then "/LOGS/tw_ops.log". The
// separator follows the kind of path, because LinuxPath turns backslashes only in drive paths.
std::string JoinLogDir(std::string dir, const char* fileName) {
    if (dir.empty()) return StateDir() + "/" + fileName;
    bool linux = dir[0] == '/';
    // A directory of three characters or fewer is a root ("D:\", "/").
    if (dir.size() > 3) dir += linux ? '/' : '\\';
    else if (linux && dir.back() != '/') dir += '/';
    return LinuxPath(dir + fileName);
}

namespace {

thread_local bool reportingWriteFailure = false;  // stops write-failure reports from recursing

// One open-append-close entry. Returns false when the file could not be opened.
class LogWriter {
public:
    explicit LogWriter(const std::string& path, bool quietOnOpenError) : path_(path) {
        // O_APPEND makes each write land at the current end of the file, so writers that have it
        // open at the same time do not overwrite each other. O_CLOEXEC keeps the descriptor out of
        // programs started meanwhile.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ >= 0 || quietOnOpenError) return;
        // errno must be read before another call can change it.
        ULONG rc = ErrnoToRc(errno);
        // A missing path, denied access or a read-only disk drops the entry silently. Other
        // causes, such as too many open files, bring up the box below.
        if (rc == ERROR_PATH_NOT_FOUND || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_ACCESS_DENIED ||
            rc == ERROR_WRITE_PROTECT)
            return;
        std::string text = Format("Failed to open %s!  rc[%lu]\n\nNon-fatal error.", path.c_str(), (unsigned long)rc);
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Tarnwell/2?", 0, MB_OK | MB_WARNING | MB_MOVEABLE);
    }
    ~LogWriter() {
        if (fd_ >= 0) ::close(fd_);
        // The report may itself write to a log and fail again; with the flag set, that second
        // failure is dropped.
        if (failedRc_ && !reportingWriteFailure) {
            reportingWriteFailure = true;
            PostMessage(failedRc_, nullptr);
            reportingWriteFailure = false;
        }
    }
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;
    bool ok() const { return fd_ >= 0; }
    void Write(const std::string& piece) {
        const char* p = piece.data();
        size_t left = piece.size();
        // write may take only part of the piece, so the loop goes on from where it stopped.
        while (left > 0 && fd_ >= 0) {
            ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            // A result of 0 sets no errno; treating it as a full disk ends the loop instead of
            // repeating it forever.
            if (n <= 0) { failedRc_ = ErrnoToRc(n < 0 ? errno : ENOSPC); return; }
            p += n;
            left -= size_t(n);
        }
    }

private:
    std::string path_;
    int fd_ = -1;
    ULONG failedRc_ = 0;
};

std::string LineHead(const DateTime& t) {
    // The line break comes first, so an entry stays without one until the next is appended.
    // Hundredths are scaled to three digits: 7 prints as 070.
    return Format("\r\n%02d/%02d/%02d %d:%02d:%02d:%03d %cm - ", t.month, t.day, t.year % 100, Hour12(t.hours),
                  t.minutes, t.seconds, t.hundredths * 10, DayHalf(t.hours));
}

const char* VersionNumber(const char* text, size_t cap) {
    // Text of eight characters or fewer gives an empty string, so the result does not point past
    // the end.
    return strnlen(text, cap) > 8 ? text + 8 : "";
}

}  // namespace

void LogMsg(const char* text, BOOL fAlarm) {
    if (!text || !*text) return;
    // The alarm comes before the file is opened and sounds even if the entry cannot be written.
    if (fAlarm) WinAlarm(HWND_DESKTOP, WA_WARNING);
    LogWriter log(LogPath("tw_msg.log"), false);
    if (!log.ok()) return;
    DateTime t = Now();
    FlagData* flag = Flag();
    IniData* ini = Ini();
    // The start line is written once, and only while fLogInfoMsgs is off; the flag is set after
    // the file has opened, so a failed open leaves it for the next message.
    if (flag && ini && !flag->fMsgLogStarted && !ini->fLogInfoMsgs) {
        log.Write(LineHead(t) + Format("******** Msg log started.  Process Id: %lu ********", (unsigned long)::getpid()));
        flag->fMsgLogStarted = 1;
    }
    log.Write(LineHead(t) + text);
}

void LogDebugMsg(const char* text, BOOL fAlarm) {
    AppData* app = App();
    // AppData is required here because the entry's head quotes its two version fields.
    if (!text || !*text || !app) return;
    if (fAlarm) WinAlarm(HWND_DESKTOP, WA_WARNING);
    LogWriter log(LogPath("tw_debug.log"), false);
    if (!log.ok()) return;
    DateTime t = Now();
    log.Write(Format("\nLogged @ %d:%02d:%02d:%03d %cm ON %02d/%02d/%02d v%s - %s\n", Hour12(t.hours), t.minutes,
                     t.seconds, t.hundredths * 10, DayHalf(t.hours), t.month, t.day, t.year % 100,
                     VersionNumber(app->szVersion, sizeof app->szVersion),
                     VersionNumber(app->szCoreVersion, sizeof app->szCoreVersion)));
    log.Write(std::string(text) + "\n");
}

void LogQueryMsg(const char* text, BOOL fHeader, BOOL fBlankLine) {
    if (!text || !*text) return;
    // Open errors of this log stay quiet altogether, unlike those of the others.
    LogWriter log(LogPath("tw_query.log"), true);
    if (!log.ok()) return;
    if (fHeader) {
        DateTime t = Now();
        log.Write("\n/" + std::string(59, '*') + "/");
        log.Write(Format("\nLogged @ %d:%02d:%02d:%02d %cm on %02d/%02d/%02d\n", Hour12(t.hours), t.minutes,
                         t.seconds, t.hundredths, DayHalf(t.hours), t.month, t.day, t.year % 100));
    }
    log.Write(std::string(text) + "\r\n" + (fBlankLine ? "\r\n" : ""));
}

}  // namespace tw

void tw::LogLine(const char* fileName, const char* text) {
    if (!text || !*text) return;
    LogWriter log(LogPath(fileName), false);
    if (!log.ok()) return;
    log.Write(LineHead(Now()) + text);
}

extern "C" void APIENTRY LogOpsMsg(PCSZ pszText) { tw::LogLine("tw_ops.log", pszText); }
