// Environment, path search and child programs over posix_spawn. Arguments
// always travel as a vector: nothing here passes through a shell.
#include "os2/doscalls.h"
#include "os2/internal/DriveTable.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Platform names ("C:\\dir\\file", "dir\\file") through the drive table;
// Linux absolute paths as they are.
std::string ToHostPath(const std::string& name) {
    // A leading '/' marks a host path and skips the drive table. A name for which the table gives
    // nothing is used unchanged.
    if (!name.empty() && name[0] == '/') return name;
    std::string path = os2::LinuxPathOf(name);
    return path.empty() ? name : path;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The regular-file test comes first because access() with X_OK also succeeds on a folder that may
// be searched.
bool IsExecutable(const std::string& path) { return IsFile(path) && access(path.c_str(), X_OK) == 0; }

// Splits a search list in either style and drops empty entries. A ';' anywhere, or a drive letter
// at the start, selects ';': "C:\A;D:\B" gives "C:\A" and "D:\B", and "C:\A" stays whole instead
// of breaking at its colon. "/usr/bin:/bin" has neither and splits at ':'.
std::vector<std::string> SplitPathList(const std::string& list) {
    std::vector<std::string> parts;
    char sep = list.find(';') != std::string::npos || (list.size() > 1 && list[1] == ':') ? ';' : ':';
    size_t start = 0;
    // When no separator is left, end becomes the list size and start moves one past it, which ends
    // the loop.
    while (start <= list.size()) {
        size_t end = list.find(sep, start);
        if (end == std::string::npos) end = list.size();
        if (end > start) parts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Joins with the separator the folder already uses: "C:\BIN" and "X" give "C:\BIN\X", "/usr/bin"
// and "x" give "/usr/bin/x". A folder ending in either slash gets no second one.
std::string Join(const std::string& dir, const std::string& file) {
    if (dir.empty()) return file;
    char last = dir.back();
    char sep = dir.find('\\') != std::string::npos || (dir.size() > 1 && dir[1] == ':') ? '\\' : '/';
    return (last == '/' || last == '\\') ? dir + file : dir + sep + file;
}

// Names a program may have here: as given, in lower case, and without a
// ".EXE" ending (programs here have none).
std::vector<std::string> ProgramSpellings(const std::string& name) {
    // The order is the order of preference, since ResolveProgram takes the first executable one.
    // "/apps/TOOL.EXE" gives itself, "/apps/tool.exe", "/apps/TOOL" and "/apps/tool".
    std::vector<std::string> out{name};
    std::string lower = name;
    size_t slash = lower.find_last_of('/');
    // Folder names keep their case; only the part after the last '/' is lowered. ResolveProgram
    // therefore converts a path to host form before asking for spellings.
    for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < lower.size(); ++i)
        lower[i] = char(std::tolower(static_cast<unsigned char>(lower[i])));
    if (lower != name) out.push_back(lower);
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) {
        out.push_back(name.substr(0, name.size() - 4));
        out.push_back(lower.substr(0, lower.size() - 4));
    }
    return out;
}

// The program file to start, or empty.
std::string ResolveProgram(const std::string& given) {
    // A name with a slash, backslash or colon is a location, so PATH is not searched for it, even
    // when nothing is found there.
    if (given.find_first_of("/\\:") != std::string::npos) {
        for (auto& candidate : ProgramSpellings(ToHostPath(given)))
            if (IsExecutable(candidate)) return candidate;
        return {};
    }
    const char* path = std::getenv("PATH");
    // All spellings are tried in one folder before the next, so folder order outweighs spelling.
    // The join is done before the conversion, which lets PATH hold platform folders such as
    // "C:\BIN".
    for (auto& dir : SplitPathList(path ? path : "/usr/bin:/bin"))
        for (auto& candidate : ProgramSpellings(given))
            if (std::string full = ToHostPath(Join(dir, candidate)); IsExecutable(full)) return full;
    return {};
}

// "prog NUL line NUL NUL" or "prog NUL a NUL b NUL NUL" -> argument strings.
std::vector<std::string> ArgumentsOf(PCSZ pArg) {
    std::vector<std::string> strings;
    if (!pArg) return strings;
    for (const char* p = pArg; *p; p += std::strlen(p) + 1) strings.push_back(p);
    std::vector<std::string> args;
    // Exactly two strings mean a single command line still to be split: "prog", "-a b" goes
    // through SplitArgumentLine. With three or more, as in "prog", "-a", "b c", each string is
    // already one argument and keeps its spaces.
    if (strings.size() == 2) return os2::SplitArgumentLine(strings[1]);
    for (size_t i = 1; i < strings.size(); ++i) args.push_back(strings[i]);
    return args;
}

// A given block replaces the environment entirely; null copies the one of this process. The block
// ends at its first empty string.
std::vector<std::string> EnvironmentOf(PCSZ pEnv) {
    std::vector<std::string> env;
    if (pEnv)
        for (const char* p = pEnv; *p; p += std::strlen(p) + 1) env.push_back(p);
    else
        for (char** e = environ; e && *e; ++e) env.push_back(*e);
    return env;
}

// Builds the null-terminated array posix_spawn expects. The pointers lead into the given strings,
// so that vector must outlive the result and stay unchanged while it is used.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Turns a wait status into a result pair. Exit code 3 gives TC_EXIT with 3; death by SIGTERM gives
// TC_KILLPROCESS with the signal number, by SIGSEGV TC_TRAP. Other signals, such as SIGABRT, stay
// TC_EXCEPTION.
void FillResult(int status, RESULTCODES* res) {
    if (WIFEXITED(status)) {
        *res = {TC_EXIT, ULONG(WEXITSTATUS(status))};
        return;
    }
    int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ULONG kind = TC_EXCEPTION;
    if (sig == SIGKILL || sig == SIGTERM || sig == SIGINT || sig == SIGHUP) kind = TC_KILLPROCESS;
    else if (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE) kind = TC_TRAP;
    *res = {kind, ULONG(sig)};
}

struct Child {
    bool ownGroup;  // leads its own process group (asynchronous children)
};

// Guards both maps below. They are allocated once and never freed, so that a detached reaper
// thread can still erase its entry while the process is shutting down.
std::mutex childrenMutex;
std::map<pid_t, Child>& Children() {  // children whose result DosWaitChild collects
    static auto* children = new std::map<pid_t, Child>;
    return *children;
}
std::map<pid_t, Child>& Detached() {  // asynchronous children reaped by a thread of their own
    static auto* detached = new std::map<pid_t, Child>;
    return *detached;
}

APIRET SpawnError(int err) {
    switch (err) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM: return ERROR_ACCESS_DENIED;
        case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        default: return ERROR_NO_PROC_SLOTS;
    }
}

// Starts the program with its resolved path as argv[0]. The argument and environment vectors are
// taken by value because Pointers needs strings that can be written to and that live until
// posix_spawn returns.
APIRET Spawn(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
             bool ownGroup, pid_t* pid) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    auto argp = Pointers(argv);
    auto envp = Pointers(env);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (ownGroup) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group whose number is the child's own pid. DosKillProcess relies on
        // this when it signals the negated pid.
        posix_spawnattr_setpgroup(&attr, 0);
    }
    int err = posix_spawn(pid, program.c_str(), nullptr, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    return err ? SpawnError(err) : NO_ERROR;
}

// Copies the name cut to fit and always ended: "TOOL.EXE" in a buffer of 5 becomes "TOOL". A null
// or empty buffer is skipped.
void ReportName(PCHAR pObjname, LONG cbObjname, const std::string& name) {
    if (!pObjname || cbObjname <= 0) return;
    size_t n = std::min<size_t>(name.size(), size_t(cbObjname) - 1);
    std::memcpy(pObjname, name.data(), n);
    pObjname[n] = '\0';
}

// Collects the exit status of a child no caller will wait for, so that it does not stay a zombie.
// The caller must have put the pid into Detached() first; otherwise a short-lived child could be
// erased before it is added and its entry would remain.
void ReapInBackground(pid_t pid) {
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        std::lock_guard lock(childrenMutex);
        Detached().erase(pid);
    }).detach();
}

}  // namespace

extern "C" {

// The result points into the process environment itself, so it is good only until that variable is
// changed.
APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ* ppszValue) {
    if (!pszName || !ppszValue || !*pszName) return ERROR_INVALID_PARAMETER;
    const char* value = std::getenv(pszName);
    if (!value) return ERROR_ENVVAR_NOT_FOUND;
    *ppszValue = value;
    return NO_ERROR;
}

APIRET APIENTRY DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename, PBYTE pBuf, ULONG cbBuf) {
    if (!pszPathOrName || !pszFilename || !pBuf || !*pszFilename) return ERROR_INVALID_PARAMETER;
    if (flag & ~ULONG(SEARCH_CUR_DIRECTORY | SEARCH_ENVIRONMENT | SEARCH_IGNORENETERRS)) return ERROR_INVALID_PARAMETER;
    std::string list = pszPathOrName;
    if (flag & SEARCH_ENVIRONMENT) {
        const char* value = std::getenv(pszPathOrName);
        if (!value) return ERROR_ENVVAR_NOT_FOUND;
        list = value;
    }
    // The folders are tried in order, with the current one put in front when asked for. The caller
    // gets the joined name in the list's own style, not the host path used for the test.
    std::vector<std::string> dirs = SplitPathList(list);
    if (flag & SEARCH_CUR_DIRECTORY) {
        std::string current = os2::LinuxPathOf(".");
        char cwd[4096];
        if (current.empty() && getcwd(cwd, sizeof cwd)) current = cwd;
        if (!current.empty()) dirs.insert(dirs.begin(), current);
    }
    for (auto& dir : dirs) {
        std::string full = Join(dir, pszFilename);
        if (!IsFile(ToHostPath(full))) continue;
        // The first match decides: if it does not fit with its end mark, the search stops instead
        // of going on to a shorter one.
        if (full.size() + 1 > cbBuf) return ERROR_BUFFER_OVERFLOW;
        std::memcpy(pBuf, full.c_str(), full.size() + 1);
        return NO_ERROR;
    }
    return ERROR_FILE_NOT_FOUND;
}

APIRET APIENTRY DosExecPgm(PCHAR pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArg, PCSZ pEnv, PRESULTCODES pRes,
                           PCSZ pName) {
    if (!pName || !*pName || !pRes) return ERROR_INVALID_PARAMETER;
    // Known but unsupported modes get their own code before the range check below rejects unknown
    // numbers.
    if (execFlag == EXEC_TRACE || execFlag == EXEC_LOAD || execFlag == EXEC_ASYNCRESULTDB) return ERROR_NOT_SUPPORTED;
    if (execFlag > EXEC_ASYNCRESULTDB) return ERROR_INVALID_PARAMETER;
    std::string program = ResolveProgram(pName);
    if (program.empty()) {
        ReportName(pObjname, cbObjname, pName);
        return ERROR_FILE_NOT_FOUND;
    }
    // Each mode but EXEC_SYNC returns at once and gives the child its own process group.
    bool async = execFlag != EXEC_SYNC;
    pid_t pid = 0;
    APIRET rc = Spawn(program, ArgumentsOf(pArg), EnvironmentOf(pEnv), async, &pid);
    if (rc) {
        ReportName(pObjname, cbObjname, pName);
        return rc;
    }
    if (!async) {
        int status = 0;
        // A signal handler may interrupt the wait; it is taken up again so that the child is still
        // collected.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        FillResult(status, pRes);
        return NO_ERROR;
    }
    {
        // The map decides who reaps: Children() waits for DosWaitChild, Detached() for the
        // background thread. One child must not be in both, or two waits would compete for its
        // status.
        std::lock_guard lock(childrenMutex);
        (execFlag == EXEC_ASYNCRESULT ? Children() : Detached())[pid] = {true};
    }
    if (execFlag != EXEC_ASYNCRESULT) ReapInBackground(pid);
    *pRes = {ULONG(pid), 0};
    return NO_ERROR;
}

// Waits for one child, or with pid 0 for whichever of them is found finished first. The list is
// copied under the lock and the waits run without it, so that other threads can start or kill
// children meanwhile.
APIRET APIENTRY DosWaitChild(ULONG action, ULONG option, PRESULTCODES pres, PPID ppid, PID pid) {
    if (!pres || !ppid || action > DCWA_PROCESSTREE || option > DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
    for (;;) {
        std::vector<pid_t> candidates;
        {
            std::lock_guard lock(childrenMutex);
            if (pid != 0) {
                if (!Children().count(pid_t(pid))) return ERROR_WAIT_NO_CHILDREN;
                candidates.push_back(pid_t(pid));
            } else {
                for (auto& [p, child] : Children()) candidates.push_back(p);
            }
        }
        if (candidates.empty()) return ERROR_WAIT_NO_CHILDREN;
        // With a single candidate waitpid can block. With several, blocking on one would hide the
        // end of another, so they are polled every 10 ms.
        bool block = option == DCWW_WAIT && candidates.size() == 1;
        for (pid_t p : candidates) {
            int status = 0;
            pid_t done;
            while ((done = waitpid(p, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {}
            if (done == p) {
                std::lock_guard lock(childrenMutex);
                Children().erase(p);
                FillResult(status, pres);
                *ppid = ULONG(p);
                return NO_ERROR;
            }
            // The child can no longer be waited for, perhaps because another thread collected it.
            // Its entry is dropped so that the next round does not try it again.
            if (done < 0) {
                std::lock_guard lock(childrenMutex);
                Children().erase(p);
            }
        }
        if (option == DCWW_NOWAIT) return ERROR_CHILD_NOT_COMPLETE;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Only pids in the two maps are accepted, so this cannot signal an unrelated process. A detached
// child leaves its map once reaped and then gives ERROR_NOT_DESCENDANT.
APIRET APIENTRY DosKillProcess(ULONG action, PID pid) {
    if (action > DKP_PROCESS || pid == 0) return ERROR_INVALID_PARAMETER;
    bool ownGroup = false;
    {
        std::lock_guard lock(childrenMutex);
        auto it = Children().find(pid_t(pid));
        if (it != Children().end()) {
            ownGroup = it->second.ownGroup;
        } else if (auto d = Detached().find(pid_t(pid)); d != Detached().end()) {
            ownGroup = d->second.ownGroup;
        } else {
            return ERROR_NOT_DESCENDANT;
        }
    }
    // A negative pid addresses a process group: for child 4321, -4321 also reaches those of its
    // descendants that stayed in its group. That is right only for a child that leads a group.
    pid_t target = action == DKP_PROCESSTREE && ownGroup ? -pid_t(pid) : pid_t(pid);
    if (kill(target, SIGTERM) != 0) return ERROR_INVALID_PROCID;
    return NO_ERROR;
}

// Starts the program like a detached child: the background thread reaps it and DosWaitChild does
// not find it. Session number and process number are the same value, and either pointer may be
// null.
APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
    if (!psd || !psd->PgmName || !*psd->PgmName) return ERROR_INVALID_PARAMETER;
    std::string program = ResolveProgram(psd->PgmName);
    if (program.empty()) return ERROR_FILE_NOT_FOUND;
    std::vector<std::string> args;
    if (psd->PgmInputs) args = os2::SplitArgumentLine(reinterpret_cast<const char*>(psd->PgmInputs));
    pid_t pid = 0;
    APIRET rc = Spawn(program, args, EnvironmentOf(reinterpret_cast<PCSZ>(psd->Environment)), true, &pid);
    if (rc) return rc;
    {
        std::lock_guard lock(childrenMutex);
        Detached()[pid] = {true};
    }
    ReapInBackground(pid);
    if (pidSession) *pidSession = ULONG(pid);
    if (ppid) *ppid = ULONG(pid);
    return NO_ERROR;
}

}
