// Trace lines go out under one mutex, so that lines of concurrent threads
// never interleave and only one thread at a time checks and rotates the log.
#include "Trace.h"

#include "os2/internal/ThreadIds.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace skiffd {

namespace {

std::atomic<int32_t> g_level{kDefaultTraceLevel};
std::atomic<bool> g_stdout{true};

struct LogTarget {
    std::mutex mutex;  // guards the names below and every write and rotation
    std::string logFile;
    std::string rotationFile;
    int64_t maxSize = 0;
};
LogTarget& Target() {
    static LogTarget* target = new LogTarget;  // lives until exit: traces may run in static destructors
    return *target;
}

// Seconds of a microsecond counter whose low 32 bits wrap, as the lines have
// always shown them: they count from an arbitrary point.
double TraceSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t micros = uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
    return double(uint32_t(micros)) / 1e6;
}

}  // namespace

int32_t TraceLevel() { return g_level.load(std::memory_order_relaxed); }
void SetTraceLevel(int32_t level) { g_level.store(level, std::memory_order_relaxed); }
void SetTraceToStdout(bool on) { g_stdout.store(on); }

void SetTraceLog(std::string logFile, std::string rotationFile, int64_t maxSize) {
    auto& t = Target();
    std::lock_guard lock(t.mutex);
    t.logFile = std::move(logFile);
    t.rotationFile = std::move(rotationFile);
    t.maxSize = t.rotationFile.empty() ? 0 : maxSize;
}

namespace {

// The log holds what the daemon did with whose files (at the byte-dump
// levels the files' bytes too): only its owner may read it.
FILE* OpenLogForAppend(const std::string& name) {
    int fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) fchmod(fd, 0600);
    FILE* f = fdopen(fd, "a");
    if (!f) close(fd);
    return f;
}

int WriteLine(const std::string& line) {
    auto& t = Target();
    std::lock_guard lock(t.mutex);
    if (g_stdout.load()) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    if (!t.logFile.empty()) {
        FILE* f = OpenLogForAppend(t.logFile);
        if (!f) {
            std::fputs("ERROR: Cant write to log file\n", stdout);
            std::fflush(stdout);
            return int(line.size());
        }
        std::fwrite(line.data(), 1, line.size(), f);
        long size = std::ftell(f);
        std::fclose(f);
        if (size < 0) size = 0;
        if (t.maxSize > 0 && size > t.maxSize) {
            unlink(t.rotationFile.c_str());
            std::rename(t.logFile.c_str(), t.rotationFile.c_str());
        }
    }
    return int(line.size());
}

std::string Prefix() {
    char prefix[40];
    int plen = std::snprintf(prefix, sizeof prefix, "%05.2f %03x ", TraceSeconds(), unsigned(os2::CurrentTid()));
    return std::string(prefix, size_t(plen));
}

}  // namespace

int TraceWrite(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[1024];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return 0;
    std::string text;
    if (size_t(n) < sizeof small) {
        text.assign(small, size_t(n));
    } else {
        text.assign(size_t(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.pop_back();
    }
    // Paths of META drives carry "user=password@host": whatever line shows
    // one, the password stays out of the log.
    if (text.find('=') != std::string::npos && text.find('@') != std::string::npos) text = MaskUserInfo(text);
    return WriteLine(Prefix() + text);
}

int TraceVerbatim(std::string_view text) { return WriteLine(Prefix() + std::string(text)); }

int Trace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = TraceWrite(format, args);
    va_end(args);
    return n;
}

int TraceMasked(int32_t mask, const char* format, ...) {
    if ((mask & TraceLevel()) == 0) return 0;
    va_list args;
    va_start(args, format);
    int n = TraceWrite(format, args);
    va_end(args);
    return n;
}

std::string MaskUserInfo(std::string_view text) {
    // A user part is "user=password@host": hide what lies between '=' and
    // the last '@' before the next separator (the host is named after the
    // last '@', so a password may hold '@' itself).
    auto separator = [](char c) { return c == '\\' || c == '/' || c == '=' || c == '\r' || c == '\n'; };
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '=') {
            size_t end = i + 1;
            while (end < text.size() && !separator(text[end])) ++end;
            size_t at = text.rfind('@', end - 1);
            if (at != std::string_view::npos && at > i) {
                out += "=****@";
                i = at + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::string MaskUrlPasswords(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t scheme = text.find("://"); scheme != std::string_view::npos; scheme = text.find("://", from)) {
        size_t start = scheme + 3;
        size_t end = text.find_first_of("@/?#\"<> \t\r\n", start);
        size_t colon = text.find(':', start);
        if (end != std::string_view::npos && text[end] == '@' && colon < end) {
            out.append(text.substr(from, colon + 1 - from));
            out += "****";
            from = end;
        } else {
            out.append(text.substr(from, start - from));
            from = start;
        }
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace skiffd
