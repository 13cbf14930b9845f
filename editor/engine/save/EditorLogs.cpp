/*
 * Hands finished log lines to the writers held in one shared object and builds the text for them.
 * Callers mostly test the shared debug switch before they format, which saves that work while it
 * is off.
 */
#include "editor/engine/save/EditorLogs.h"
#include <cstdarg>
#include <cstdio>
#include <vector>
#include "tarncore/tarncore.h"

namespace qp {

LogWriters& Logs() {
    static LogWriters writers;
    return writers;
}

std::atomic<bool>& DebugOn() {
    static std::atomic<bool> on{false};
    return on;
}

void WriteErrorLog(const std::string& text, bool alarm) {
    if (Logs().errorLog) Logs().errorLog(text, alarm);
}

void WriteDebugLog(const std::string& text) {
    if (DebugOn() && Logs().debugLog) Logs().debugLog(text);
}

void WriteOpsLog(const std::string& text) {
    if (Logs().opsLog) Logs().opsLog(text);
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf only measures but uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    // An empty result and a formatting error both give "".
    if (n > 0) {
        std::vector<char> text(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        out.assign(text.data(), static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

std::string ErrorTextOf(unsigned long rc) {
    const char* text = GetOS2Error(static_cast<ULONG>(rc));
    return text && *text ? std::string(text) : Format("Error %lu.", rc);
}

} // namespace qp
