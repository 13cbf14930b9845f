// Characters are bytes in a code page; the fonts are Unicode. This maps
// each byte of a code page to the Unicode character it shows, as the
// display's fonts of the platform showed them: in the PC code pages the
// control bytes 1-31 and 127 are the familiar symbols (smileys, arrows,
// the note of a carriage return), and 0 is a blank.
#pragma once
#include "os2/types.h"
#include <array>

namespace os2::gpi {

using CodePageMap = std::array<char32_t, 256>;

// The map of a code page, or null when the system knows no such
// single-byte code page. The maps live for the whole process.
const CodePageMap* FindCodePageMap(ULONG codePage);

// The code page text is drawn in when neither the font nor the PS name
// one: the process code page.
ULONG DefaultCodePage();

}  // namespace os2::gpi
