// Code pages: the process code page (DosQueryCp, DosSetProcessCp) and the
// conversion between code pages and UTF-8 that display, clipboard and
// translation use (over iconv).
//
// The process starts with the code page of $TW_CODEPAGE when that names a
// supported one, otherwise the one that OS/2 used for the language of the
// Linux locale (LC_ALL, LC_CTYPE, LANG): 866 for Russian, Ukrainian and
// Belarusian, 852 for Central European languages, 857 Turkish, 869 Greek,
// 862 Hebrew, 860 Portuguese (Portugal), 863 Canadian French, 865 Danish
// and Norwegian, 437 for US English, and 850 for all others.
// Supported: 437 850 852 857 860 862 863 865 866 869 874 1004 1250-1258,
// 813 819 912-916 920 923 1089 (ISO 8859 parts) and 1208 (UTF-8).
#pragma once
#include "os2/types.h"
#include <array>
#include <string>
#include <string_view>

extern "C" {
// arCP gets the process code page, then the prepared ones (850, 437);
// *pcCP the bytes filled. ERROR_CPLIST_TOO_SMALL when cb < 4.
APIRET APIENTRY DosQueryCp(ULONG cb, PULONG arCP, PULONG pcCP);
// ERROR_INVALID_CODE_PAGE for a code page that is not supported.
APIRET APIENTRY DosSetProcessCp(ULONG cp);
}

namespace os2 {

// True for the code pages listed above.
bool IsSupportedCp(ULONG cp);
// The text in code page `cp` as UTF-8 (cp 0: the process code page).
// Bytes the code page does not define become U+FFFD; an unsupported cp
// gives "".
std::string CpToUtf8(ULONG cp, std::string_view text);
// UTF-8 text in code page `cp`; characters it lacks (and bad UTF-8)
// become `replacement`.
std::string Utf8ToCp(ULONG cp, std::string_view utf8, char replacement = '?');
// The Unicode character of each byte of a single-byte code page.
using CodePageBytes = std::array<char32_t, 256>;

// The one table of a single-byte code page (cp 0: the process code page)
// that input, drawing and translation all use: the code pages listed above
// and the other single-byte ones iconv knows. Byte 0 gives 0, bytes the page
// does not define U+FFFD. Null for a multi-byte code page (1208) and for one
// the system does not know. The tables live for the whole process.
const CodePageBytes* FindCodePageTable(ULONG cp);
// True for the PC code pages (437, 737, 775, 850-869).
bool IsPcCp(ULONG cp);
// FindCodePageTable's table for the display. With `pcGlyphs` the control
// bytes 0x01-0x1F and 0x7F of the PC code pages show as the PC's symbols
// (smileys, arrows, notes ...), as a text-mode screen shows them. A
// multi-byte or unknown code page gives the Latin-1 table.
const CodePageBytes& CodePageTable(ULONG cp, bool pcGlyphs = false);

}  // namespace os2
