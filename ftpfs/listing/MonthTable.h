// The month names of listings: "JAN" to "DEC", month number = index + 1.
#pragma once
#include <string_view>

namespace skiffd {

extern const char kMonthTable[12][4];

// Month number 1-12 of a word compared on its first three characters,
// ignoring case; 0 when it names no month (or is shorter than three).
int MonthOfWord(std::string_view word);

}  // namespace skiffd
