// GetCountryInfo, FormatFileDate and FormatFileTime: the national date and
// time texts of the user's settings. GetCountryInfo leaves the separators,
// day-half texts, orders and ready-made formats in AppData; the two
// formatters read those fields and print with formats of their own table
// (a format text in a shared block is never handed to printf).
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include "os2/codepage.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/prf.h"
#include <cstdlib>
#include <cstring>

namespace tw {
namespace {

constexpr const char* kApp = "PM_National";

// The text of a key, or nullptr-like empty optional when the key is missing.
bool QueryText(const char* key, std::string* out) {
    char buf[64] = {};
    ULONG cb = sizeof buf;
    if (!PrfQueryProfileData(HINI_USERPROFILE, kApp, key, buf, &cb) || cb == 0) return false;
    *out = std::string(buf, strnlen(buf, cb));
    return true;
}

// A number key; a missing key or one that is not a whole number gives def.
LONG QueryNumber(const char* key, LONG def) {
    std::string text;
    if (!QueryText(key, &text) || text.empty()) return def;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    return end && *end == 0 && v >= 0 && v < 0x10000 ? LONG(v) : def;
}

// A text of at most cap - 1 bytes. A longer value is taken as UTF-8 and
// converted to the process code page; when that still does not fit, the
// default stands, so that a character is never cut in the middle.
template <size_t N> void QueryField(const char* key, const char* def, char (&field)[N]) {
    std::string text;
    if (!QueryText(key, &text)) return CopyText(field, def);
    if (text.size() >= N) {
        std::string cp = os2::Utf8ToCp(0, text, '\x01');
        text = cp.size() < N && cp.find('\x01') == std::string::npos ? cp : std::string(def);
    }
    CopyText(field, text.c_str());
}

// The formats by leading zeros, date order and clock.
const char* DateFormat(bool lzero, ULONG order) {
    if (lzero) return "%02d%s%02d%s%02d";
    return order == 0 || order == 1 ? "%d%s%d%s%02d" : "%02d%s%d%s%d";
}
const char* DateTextFormat(bool lzero, ULONG order) {
    if (lzero) return "%s %02d%s%02d%s%02d";
    return order == 2 || order == 3 ? "%s %02d%s%d%s%d" : "%s %d%s%d%s%02d";
}
const char* TimeSecFormat(bool lzero, bool twelve) {
    if (lzero) return twelve ? "%02d%s%02d%s%02d %s" : "%02d%s%02d%s%02d";
    return twelve ? "%d%s%02d%s%02d %s" : "%d%s%02d%s%02d";
}
const char* TimeFormat(bool lzero, bool twelve) {
    if (lzero) return twelve ? "%02d%s%02d %s" : "%02d%s%02d";
    return twelve ? "%d%s%02d %s" : "%d%s%02d";
}

// Room the formatters may use: "2107/12/31" or "12:59 PM" and a margin.
constexpr size_t kFormatRoom = 16;

}  // namespace
}  // namespace tw

using namespace tw;

extern "C" ULONG APIENTRY GetCountryInfo(void) {
    AppData* app = App();
    if (!app) return 1;
    COUNTRYCODE cc{0, 0};
    COUNTRYINFO ci{};
    ULONG cb = 0;
    bool known = DosQueryCtryInfo(sizeof ci, &cc, &ci, &cb) == NO_ERROR;
    ULONG country = known ? ci.country : 1;
    auto countryText = [&](const char* field, const char* def) { return known && field[0] ? field : def; };

    app->f12Hour = QueryNumber("iTime", known ? ci.fsTimeFmt : 0) == 0 ? 1 : 0;
    // Only the three orders exist; another value keeps the country's.
    LONG countryOrder = known && ci.fsDateFmt <= 2 ? LONG(ci.fsDateFmt) : 0;
    LONG order = QueryNumber("iDate", countryOrder);
    app->ulDateOrder = ULONG(order >= 0 && order <= 2 ? order : countryOrder);
    QueryField("sDate", countryText(ci.szDateSeparator, "/"), app->szDateSep);
    QueryField("sTime", countryText(ci.szTimeSeparator, ":"), app->szTimeSep);
    QueryField("sThousand", known ? ci.szThousandsSeparator : ",", app->szThousandSep);
    QueryField("sDecimal", countryText(ci.szDecimal, "."), app->szDecimalSep);
    QueryField("s1159", country == 1 ? "AM" : country == 44 ? "am" : "", app->szAM);
    QueryField("s2359", country == 1 ? "PM" : country == 44 ? "pm" : "", app->szPM);
    app->fLeadingZero = QueryNumber("iLzero", 0) != 0;

    bool lzero = app->fLeadingZero, twelve = app->f12Hour;
    CopyText(app->szDateFmt, DateFormat(lzero, app->ulDateOrder));
    CopyText(app->szDateTextFmt, DateTextFormat(lzero, app->ulDateOrder));
    CopyText(app->szTimeSecFmt, TimeSecFormat(lzero, twelve));
    CopyText(app->szTimeFmt, TimeFormat(lzero, twelve));
    return 1;
}

namespace {

// A number with at least `width` digits (zeros in front), never past end.
char* PutNumber(char* at, char* end, unsigned value, int width) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value && n < 8);
    while (n < width && n < 8) digits[n++] = '0';
    while (n && at < end) *at++ = digits[--n];
    return at;
}

char* PutText(char* at, char* end, const char* text, size_t cap) {
    for (size_t i = 0; i < cap && text[i] && at < end; ++i) *at++ = text[i];
    return at;
}

}  // namespace

// The formats of the table, written without printf: the same texts at the
// cost of a few stores (a listing formats thousands of them).
extern "C" void APIENTRY FormatFileDate(PSZ buf, FDATE date) {
    AppData* app = App();
    if (!buf || !app) return;
    unsigned day = date.day, month = date.month, year = 1980 + date.year;
    bool lzero = app->fLeadingZero;
    unsigned first, second, third;
    int w1, w2, w3;
    switch (app->ulDateOrder) {
        case 0: first = month, second = day, third = year, w1 = w2 = lzero ? 2 : 1, w3 = 2; break;
        case 1: first = day, second = month, third = year, w1 = w2 = lzero ? 2 : 1, w3 = 2; break;
        case 2: first = year, second = month, third = day, w1 = 2, w2 = w3 = lzero ? 2 : 1; break;
        default: return;  // another order leaves the text as it was
    }
    char* end = buf + kFormatRoom - 1;
    char sep = app->szDateSep[0];
    char* at = PutNumber(buf, end, first, w1);
    if (sep && at < end) *at++ = sep;
    at = PutNumber(at, end, second, w2);
    if (sep && at < end) *at++ = sep;
    at = PutNumber(at, end, third, w3);
    *at = 0;
}

extern "C" void APIENTRY FormatFileTime(PSZ buf, FTIME time) {
    AppData* app = App();
    if (!buf || !app) return;
    unsigned hours = time.hours, minutes = time.minutes;
    bool twelve = app->f12Hour, lzero = app->fLeadingZero;
    char* end = buf + kFormatRoom - 1;
    char* at = PutNumber(buf, end, twelve ? (hours + 11) % 12 + 1 : hours, lzero ? 2 : 1);
    if (app->szTimeSep[0] && at < end) *at++ = app->szTimeSep[0];
    at = PutNumber(at, end, minutes, 2);
    if (twelve) {
        if (at < end) *at++ = ' ';
        at = hours >= 12 ? PutText(at, end, app->szPM, sizeof app->szPM) : PutText(at, end, app->szAM, sizeof app->szAM);
    }
    *at = 0;
}
