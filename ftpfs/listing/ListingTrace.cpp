#include "ListingTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace skiffd {
namespace {
std::atomic<ListingTraceSink> g_sink{nullptr};  // written by the daemon's set-up, read by every worker
}

void SetListingTraceSink(ListingTraceSink sink) { g_sink.store(sink); }

bool ListingTracing() { return g_sink.load() != nullptr; }

void ListingTrace(const char* format, ...) {
    ListingTraceSink sink = g_sink.load();
    if (!sink) return;
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink(line);
}

}  // namespace skiffd
