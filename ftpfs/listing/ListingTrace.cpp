#include "ftpfs/listing/ListingTrace.h"

#include "ftpfs/trace/Trace.h"

#include <cstdarg>
#include <cstdio>

namespace skiffd {

bool ListingTracing() { return Tracing(); }

void ListingTrace(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Listings from HTTP proxies name the URL, password and all.
    Trace("%s", MaskUrlPasswords(line).c_str());
}

}  // namespace skiffd
