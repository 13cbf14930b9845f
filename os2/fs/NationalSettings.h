// The user's national settings as the Linux locale gives them (LC_ALL,
// LC_TIME, LANG), in the process code page: the source of the profile's
// "PM_National" defaults and of DosQueryCtryInfo.
#pragma once
#include <string>

namespace os2::fs {

struct NationalSettings {
    int country = 1;      // telephone code, 1 for the C locale
    int dateOrder = 0;    // 0 month-day-year, 1 day-month-year, 2 year-month-day
    bool twelveHour = true;
    std::string dateSep = "/", timeSep = ":", thousandSep = ",", decimalSep = ".";
    std::string am = "AM", pm = "PM";  // empty on a 24-hour clock
    std::string currency = "$";
    int currencyAfter = 0;  // 1: the symbol follows the amount
};

// Read once per call from the locale; a locale that cannot be loaded gives
// the defaults above. A separator the code page cannot hold in one byte
// becomes the default separator, never a cut character.
NationalSettings ReadNationalSettings();

// One character of the locale (UTF-8) as a one-byte text of the process
// code page; `fallback` when the code page lacks it or it is longer.
std::string OneCodePageChar(const std::string& utf8, const std::string& fallback);

}  // namespace os2::fs
