// National settings from the Linux locale.
#include "os2/fs/NationalSettings.h"
#include "os2/codepage.h"
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace os2::fs {
namespace {

// Country codes as the platform numbers them (the telephone codes).
int CountryOf(const std::string& locale) {
    static const struct {
        const char* region;
        int code;
    } kCountries[] = {
        {"US", 1},   {"CA", 2},   {"GB", 44},  {"DE", 49},  {"FR", 33},  {"IT", 39},  {"ES", 34},  {"NL", 31},
        {"BE", 32},  {"CH", 41},  {"AT", 43},  {"SE", 46},  {"NO", 47},  {"DK", 45},  {"FI", 358}, {"PL", 48},
        {"CZ", 42},  {"SK", 421}, {"HU", 36},  {"RU", 7},   {"JP", 81},  {"PT", 351}, {"BR", 55},  {"AU", 61},
        {"IE", 353}, {"IS", 354}, {"TR", 90},  {"GR", 30},  {"IL", 972}, {"MX", 52},  {"KR", 82},  {"CN", 86},
        {"TW", 886}, {"NZ", 64},  {"ZA", 27},  {"IN", 91},  {"UA", 380}, {"RO", 40},  {"HR", 385}, {"SI", 386},
    };
    size_t us = locale.find('_');
    if (us == std::string::npos || locale.size() < us + 3) return 1;
    std::string region = locale.substr(us + 1, 2);
    for (auto& c : kCountries)
        if (region == c.region) return c.code;
    return 1;
}

std::string LocaleName() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "C";
}

// A text of the locale in the process code page; `fallback` when some
// character of it has no place there.
std::string InCodePage(const std::string& utf8, const std::string& fallback) {
    std::string out = Utf8ToCp(0, utf8, '\x01');
    return out.find('\x01') == std::string::npos ? out : fallback;
}

}  // namespace

std::string OneCodePageChar(const std::string& utf8, const std::string& fallback) {
    std::string text = utf8;
    // Narrow and thin no-break spaces group digits in many locales; the
    // code pages know only the plain no-break space.
    for (const char* narrow : {"\xE2\x80\xAF", "\xE2\x80\x89"})
        if (text == narrow) text = "\xC2\xA0";
    std::string out = InCodePage(text, fallback);
    return out.size() == 1 ? out : fallback;
}

NationalSettings ReadNationalSettings() {
    NationalSettings s;
    std::string name = LocaleName();
    if (name == "C" || name == "POSIX") return s;
    locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    if (!loc) return s;
    auto info = [&](nl_item item, const char* fallback) -> std::string {
        const char* v = nl_langinfo_l(item, loc);
        return v && *v ? v : fallback;
    };
    s.country = CountryOf(name);
    std::string dateFormat = info(D_FMT, "%m/%d/%y");
    std::string timeFormat = info(T_FMT, "%I:%M:%S %p");
    // The order of the date fields and the separator between them.
    size_t d = dateFormat.find("%d"), m = dateFormat.find("%m"), y = dateFormat.find_first_of("yY");
    if (d != std::string::npos && m != std::string::npos && y != std::string::npos) {
        if (y < m && m < d) s.dateOrder = 2;
        else if (d < m) s.dateOrder = 1;
    }
    for (size_t i = 0; i + 2 < dateFormat.size(); ++i)
        if (dateFormat[i] == '%' && dateFormat[i + 2] != '%') {
            s.dateSep = OneCodePageChar(std::string(1, dateFormat[i + 2]), "/");
            break;
        }
    s.twelveHour = timeFormat.find("%I") != std::string::npos || timeFormat.find("%r") != std::string::npos;
    size_t h = timeFormat.find_first_of("HI");
    if (h != std::string::npos && h + 1 < timeFormat.size() && timeFormat[h + 1] != '%')
        s.timeSep = OneCodePageChar(std::string(1, timeFormat[h + 1]), ":");
    s.am = s.twelveHour ? InCodePage(info(AM_STR, "AM"), "AM") : "";
    s.pm = s.twelveHour ? InCodePage(info(PM_STR, "PM"), "PM") : "";
    // A locale without grouping has no separator; the platform then shows none.
    const char* thousands = nl_langinfo_l(THOUSEP, loc);
    s.thousandSep = thousands && *thousands ? OneCodePageChar(thousands, ",") : "";
    s.decimalSep = OneCodePageChar(info(RADIXCHAR, "."), ".");
    std::string currency = info(CRNCYSTR, "-$");
    // '-' before the amount, '+' after it, '.' in place of the decimal point.
    if (!currency.empty()) {
        s.currencyAfter = currency[0] == '+';
        currency = currency.substr(1);
    }
    s.currency = InCodePage(currency.empty() ? "$" : currency, "$");
    freelocale(loc);
    return s;
}

}  // namespace os2::fs
