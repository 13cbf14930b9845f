// Bounded text helpers for the fixed CHAR[n] fields of the blocks. Every copy
// leaves room for the NUL: a text of n or more characters is cut to n - 1.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace tw {

// Copies src (null = empty) into dst[cap], cut to cap - 1 characters.
inline void CopyText(char* dst, size_t cap, const char* src) {
    if (cap == 0) return;
    size_t n = src ? strnlen(src, cap - 1) : 0;
    std::memcpy(dst, src ? src : "", n);
    dst[n] = 0;
}
template <size_t N> inline void CopyText(char (&dst)[N], const char* src) { CopyText(dst, N, src); }

// Length of a field's text, never past the field.
template <size_t N> inline size_t FieldLen(const char (&field)[N]) { return strnlen(field, N); }
template <size_t N> inline std::string FieldText(const char (&field)[N]) { return std::string(field, FieldLen(field)); }

// printf into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list ap);

}  // namespace tw
