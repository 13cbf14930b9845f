// Characters between Unicode (what desktops speak) and the single-byte code
// pages the modules work in.
#pragma once
#include "os2/types.h"
#include <string>

namespace os2::pm {

// The byte for a Unicode character in a code page, or 0 when it has none.
UCHAR UnicodeToCodePage(char32_t ch, ULONG codepage);
// The Unicode character of a byte in a code page (0 when undefined, or when
// the system knows no such single-byte code page).
char32_t CodePageToUnicode(UCHAR ch, ULONG codepage);
// Whole texts: UTF-8 <-> code page; unmappable characters become '?'.
std::string CodePageToUtf8(const std::string& text, ULONG codepage);
std::string Utf8ToCodePage(const std::string& text, ULONG codepage);

}  // namespace os2::pm
