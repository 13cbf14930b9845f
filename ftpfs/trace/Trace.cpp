// Trace lines are formatted on the calling thread into a buffer of its own.
// In the daemon (StartTraceWriter) they are then appended to one pending
// batch, and a writer thread puts each batch out with one write to standard
// output and one to the log (one more at each rotation), off the path of
// the requests; it never drops a line, and the pending lines go out at exit
// and on a crash signal. Without the writer (tests, tools) each line is
// written before Trace returns. Either way lines of concurrent threads never
// interleave and only one thread at a time writes and rotates the log.
#include "ftpfs/trace/Trace.h"

#include "os2/internal/ThreadIds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace skiffd {

namespace {

std::atomic<int32_t> g_level{kDefaultTraceLevel};
std::atomic<bool> g_stdout{true};

struct LogTarget {
    std::mutex mutex;  // guards the names below, the open log and every write and rotation
    std::string logFile;
    std::string rotationFile;
    int64_t maxSize = 0;
    int fd = -1;       // the log, open from its first line until its name changes or it rotates
    int64_t size = 0;  // its size
};
LogTarget& Target() {
    static LogTarget* target = new LogTarget;  // lives until exit: traces may run in static destructors
    return *target;
}

// The batch of lines that waits for the writer thread.
struct Pending {
    std::mutex mutex;  // guards everything below
    std::condition_variable more;  // lines came, or the writer is to end
    std::condition_variable done;  // a batch went out
    std::string lines;
    bool running = false;  // a writer thread takes the lines
    bool writing = false;  // it puts a batch out now
    bool flush = false;    // somebody waits for the lines: no gathering
    bool stop = false;
    std::thread writer;
};
Pending& Queue() {
    static Pending* pending = new Pending;  // lives until exit, as the target does
    return *pending;
}
std::atomic<bool> g_async{false};
// How long the writer gathers lines before it writes, and how many bytes
// make it write at once.
constexpr std::chrono::milliseconds kGatherTime{5};
constexpr size_t kBatchSize = 64 * 1024;

// A microsecond counter whose low 32 bits wrap, as the lines have always
// shown it (in seconds): it counts from an arbitrary point.
uint32_t TraceMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u);
}


void CloseLog(LogTarget& t) {
    if (t.fd >= 0) close(t.fd);
    t.fd = -1;
}

}  // namespace

int32_t TraceLevel() { return g_level.load(std::memory_order_relaxed); }
void SetTraceLevel(int32_t level) { g_level.store(level, std::memory_order_relaxed); }
void SetTraceToStdout(bool on) {
    TraceFlush();
    g_stdout.store(on);
}

void SetTraceLog(std::string logFile, std::string rotationFile, int64_t maxSize) {
    TraceFlush();  // what was traced before goes where it was meant to
    auto& t = Target();
    std::lock_guard lock(t.mutex);
    CloseLog(t);
    t.logFile = std::move(logFile);
    t.rotationFile = std::move(rotationFile);
    t.maxSize = t.rotationFile.empty() ? 0 : maxSize;
}

namespace {

// The log holds what the daemon did with whose files (at the byte-dump
// levels the files' bytes too): only its owner may read it.
bool OpenLog(LogTarget& t) {
    if (t.fd >= 0) return true;
    int fd = open(t.logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) fchmod(fd, 0600);
    t.fd = fd;
    t.size = st.st_size;
    return true;
}

void WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= size_t(n);
    }
}

// Puts whole lines out (caller holds the target's mutex): to standard
// output, and to the log, which is moved to the rotation file after the
// line that took it past the maximum size.
void WriteOut(LogTarget& t, std::string_view lines) {
    if (g_stdout.load()) {
        std::fwrite(lines.data(), 1, lines.size(), stdout);
        std::fflush(stdout);
    }
    if (t.logFile.empty()) return;
    while (!lines.empty()) {
        if (!OpenLog(t)) {
            std::fputs("ERROR: Cant write to log file\n", stdout);
            std::fflush(stdout);
            return;
        }
        size_t take = lines.size();
        bool rotate = false;
        if (t.maxSize > 0) {
            // Up to the end of the first line that takes the log past the maximum.
            int64_t size = t.size;
            for (size_t at = 0; at < lines.size();) {
                size_t end = lines.find('\n', at);
                end = end == std::string_view::npos ? lines.size() : end + 1;
                size += int64_t(end - at);
                at = end;
                if (size > t.maxSize) {
                    take = end;
                    rotate = true;
                    break;
                }
            }
        }
        WriteAll(t.fd, lines.data(), take);
        t.size += int64_t(take);
        lines.remove_prefix(take);
        if (rotate) {
            CloseLog(t);
            unlink(t.rotationFile.c_str());
            std::rename(t.logFile.c_str(), t.rotationFile.c_str());
        }
    }
}

void WriterLoop() {
    auto& q = Queue();
    std::string batch;
    std::unique_lock lock(q.mutex);
    for (;;) {
        q.more.wait(lock, [&] { return q.stop || !q.lines.empty(); });
        if (q.lines.empty()) break;  // stopped, and all is out
        // Lines come in bursts (several per request): a moment's gathering
        // makes one write of many lines, and wakes this thread once.
        q.more.wait_for(lock, kGatherTime, [&] { return q.stop || q.flush || q.lines.size() >= kBatchSize; });
        q.flush = false;
        batch.swap(q.lines);
        q.writing = true;
        lock.unlock();
        {
            auto& t = Target();
            std::lock_guard out(t.mutex);
            WriteOut(t, batch);
        }
        batch.clear();
        lock.lock();
        q.writing = false;
        q.done.notify_all();
    }
    q.running = false;
    q.done.notify_all();
}

int WriteLine(std::string_view line) {
    if (g_async.load(std::memory_order_acquire)) {
        auto& q = Queue();
        std::lock_guard lock(q.mutex);
        if (q.running) {
            // The first line of a batch wakes the writer, and a full batch
            // ends its gathering; the lines between wake nobody.
            const size_t before = q.lines.size();
            q.lines.append(line);
            if (before == 0 || (before < kBatchSize && q.lines.size() >= kBatchSize)) q.more.notify_one();
            return int(line.size());
        }
    }
    auto& t = Target();
    std::lock_guard lock(t.mutex);
    WriteOut(t, line);
    return int(line.size());
}

// The line being formatted on this thread (kept, so that its memory is
// allocated once).
thread_local std::string t_line;

// Writes `value` in `base` (10 or 16, lower case) with at least `width`
// digits, zeros in front, as printf's "%0<width>u" and "%0<width>x" do.
// Answers the characters written (at most 10); every line's prefix goes
// through here, and printf costs several times as much.
int PutPadded(char* out, unsigned value, int width, unsigned base) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    while (n < width) digits[n++] = '0';
    for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return n;
}

void AppendPrefix(std::string& line) {
    char prefix[48];
    int n = FormatTraceSeconds(prefix, sizeof prefix, TraceMicros());
    prefix[n++] = ' ';
    n += PutPadded(prefix + n, unsigned(os2::CurrentTid()), 3, 16);
    prefix[n++] = ' ';
    line.append(prefix, size_t(n));
}

// Fatal signals: the pending lines go out, then the signal takes its course.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_beforeCrash[NSIG];

void OnCrash(int sig, siginfo_t* info, void* context) {
    auto& q = Queue();
    // Best effort: a thread that crashed while it held the lock leaves the batch as it is.
    if (q.mutex.try_lock()) {
        auto& t = Target();
        if (g_stdout.load()) WriteAll(STDOUT_FILENO, q.lines.data(), q.lines.size());
        if (t.fd >= 0) WriteAll(t.fd, q.lines.data(), q.lines.size());
        q.lines.clear();
        q.mutex.unlock();
    }
    const struct sigaction& before = g_beforeCrash[sig];
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) return before.sa_sigaction(sig, info, context);
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN)
        return before.sa_handler(sig);
    // The default action: on return the fault comes again; a sent signal is sent again.
    signal(sig, SIG_DFL);
    if (info->si_code <= 0) raise(sig);
}

}  // namespace

int FormatTraceSeconds(char* out, size_t size, uint32_t micros) {
    // The hundredths rounded to nearest; only a value exactly halfway, where
    // the double's own rounding decides, goes through printf.
    if (micros % 10000 == 5000) return std::snprintf(out, size, "%05.2f", double(micros) / 1e6);
    const uint64_t hundredths = (uint64_t(micros) + 5000) / 10000;
    char text[16];
    int n = PutPadded(text, unsigned(hundredths / 100), 2, 10);
    text[n++] = '.';
    n += PutPadded(text + n, unsigned(hundredths % 100), 2, 10);
    if (size == 0) return n;
    const size_t copied = std::min(size - 1, size_t(n));
    std::memcpy(out, text, copied);
    out[copied] = '\0';
    return n;
}

void StartTraceWriter() {
    auto& q = Queue();
    {
        std::lock_guard lock(q.mutex);
        if (q.running) return;
        q.stop = false;
        q.running = true;
        q.writer = std::thread(WriterLoop);
    }
    g_async.store(true, std::memory_order_release);
    static std::once_flag hooks;
    std::call_once(hooks, [] {
        std::atexit(StopTraceWriter);
        for (int sig : kCrashSignals) {
            struct sigaction action {};
            action.sa_sigaction = OnCrash;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            sigaction(sig, &action, &g_beforeCrash[sig]);
        }
    });
}

void StopTraceWriter() {
    auto& q = Queue();
    std::thread writer;
    {
        std::lock_guard lock(q.mutex);
        if (!q.writer.joinable()) return;
        q.stop = true;
        q.more.notify_one();
        writer = std::move(q.writer);
    }
    writer.join();  // after the last batch
    g_async.store(false);
}

void TraceFlush() {
    auto& q = Queue();
    std::unique_lock lock(q.mutex);
    q.flush = true;
    q.more.notify_one();
    q.done.wait(lock, [&] { return !q.running || (q.lines.empty() && !q.writing); });
}

int TraceWrite(const char* format, va_list args) {
    std::string& line = t_line;
    line.clear();
    AppendPrefix(line);
    const size_t prefix = line.size();
    va_list copy;
    va_copy(copy, args);
    char small[1024];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return 0;
    if (size_t(n) < sizeof small) {
        line.append(small, size_t(n));
    } else {
        line.resize(prefix + size_t(n) + 1);
        std::vsnprintf(line.data() + prefix, size_t(n) + 1, format, args);
        line.resize(prefix + size_t(n));
    }
    // Paths of META drives carry "user=password@host": whatever line shows
    // one, the password stays out of the log.
    std::string_view text = std::string_view(line).substr(prefix);
    if (text.find('=') != std::string_view::npos && text.find('@') != std::string_view::npos) {
        std::string masked = MaskUserInfo(text);
        line.resize(prefix);
        line += masked;
    }
    return WriteLine(line);
}

int TraceVerbatim(std::string_view text) {
    std::string& line = t_line;
    line.clear();
    AppendPrefix(line);
    line.append(text);
    return WriteLine(line);
}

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
