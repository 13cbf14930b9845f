// printf into std::string.
#include "shared/TextUtil.h"
#include <vector>

namespace tw {

std::string FormatV(const char* fmt, va_list ap) {
    va_list copy;
    // Measuring consumes the va_list, so it runs on a copy and ap stays fresh for the second pass.
    // "%d" with 42 measures 2 and writes 3 bytes, NUL included.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    std::vsnprintf(out.data(), size_t(n) + 1, fmt, ap);
    return out;
}

std::string Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string out = FormatV(fmt, ap);
    va_end(ap);
    return out;
}

}  // namespace tw
