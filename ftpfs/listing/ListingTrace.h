// Trace lines of the listing code. They go to one sink that the daemon
// points at its trace log; with no sink nothing is formatted at all.
#pragma once
#include <cstdint>

namespace skiffd {

using ListingTraceSink = void (*)(const char* line);

// Installs the sink (none: tracing off). Safe to call from any thread.
void SetListingTraceSink(ListingTraceSink sink);
bool ListingTracing();
// Formats one line and hands it to the sink; nothing without a sink.
void ListingTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The 32-bit identifier that traces print for an object ("%08x").
inline uint32_t TraceId(const void* object) { return uint32_t(reinterpret_cast<uintptr_t>(object)); }

}  // namespace skiffd
