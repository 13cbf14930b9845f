// The daemon's trace log: lines "%05.2f %03x %s" (seconds, thread, text) to
// standard output and, when one is named, appended to a log file that is
// moved to a rotation file when it grows past a maximum size. Lines are
// formatted on the tracing thread and, in the daemon, written in batches by
// a thread of their own.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace skiffd {

// Trace level bits as the callers test them.
enum TraceBits : int32_t {
    kTraceItems = 0x02,        // Item construction, lock and unlock
    kTraceDeletion = 0x04,     // Item deletion
    kTraceBytes = 0x08,        // byte dumps of socket traffic
    kTraceRecords = 0x10,      // dump of each kernel request record
    kTraceDirCache = 0x20,     // directory-cache listings
};
constexpr int32_t kDefaultTraceLevel = 37;

// The trace level (set once at start-up, read by every thread).
int32_t TraceLevel();
void SetTraceLevel(int32_t level);
// True when the level is non-zero (the general lines).
inline bool Tracing() { return TraceLevel() != 0; }
inline bool TracingBits(int32_t bits) { return (TraceLevel() & bits) != 0; }

// Where the lines go besides standard output. An empty log file means none;
// rotation needs both a rotation file and a non-zero maximum size. The log
// is made readable by its owner only (mode 0600).
void SetTraceLog(std::string logFile, std::string rotationFile, int64_t maxSize);
// Also writes the lines to standard output (default on); tests switch it off.
void SetTraceToStdout(bool on);

// The daemon's writer thread: from now on lines are queued and put out in
// batches, off the tracing thread (until StopTraceWriter, which runs at exit
// too). Without it every line is written before Trace returns.
void StartTraceWriter();
// Puts the lines still queued out and ends the writer thread.
void StopTraceWriter();
// Waits until every line traced so far is written.
void TraceFlush();

// Writes one line whatever the level. Answers the characters written.
int Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the line only when mask shares a bit with the level; else 0.
int TraceMasked(int32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats and writes a line; the password of every "user=password@host"
// in it is shown as "****" (MaskUserInfo).
int TraceWrite(const char* format, va_list args);
// Writes text that is already masked as it stands (a record dump, which
// shows every byte and hides its passwords itself).
int TraceVerbatim(std::string_view text);

// The seconds of a line's prefix: `micros` as "%05.2f" shows micros / 1e6,
// without formatting a double. Answers the characters written.
int FormatTraceSeconds(char* out, size_t size, uint32_t micros);

// Text for traces with the secrets hidden: every "=password@" of a user
// part becomes "=****@" (up to the last '@' before the next '/', '\\' or
// '=').
std::string MaskUserInfo(std::string_view text);
// Text for traces with the password of every URL user part
// ("scheme://user:password@host") shown as "****": HTTP proxies put the
// URL they were asked for into their pages.
std::string MaskUrlPasswords(std::string_view text);

}  // namespace skiffd
