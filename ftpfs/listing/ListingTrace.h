// Trace lines of the listing code, written to the daemon's trace log when
// its trace level is not 0.
#pragma once
#include <cstdint>

namespace skiffd {

// True when the trace level asks for the general lines.
bool ListingTracing();
// Formats one line and writes it to the trace (callers test ListingTracing).
void ListingTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The 32-bit identifier that traces print for an object ("%08x").
inline uint32_t TraceId(const void* object) { return uint32_t(reinterpret_cast<uintptr_t>(object)); }

}  // namespace skiffd
