// GetCountryInfo, FormatFileDate and FormatFileTime: the national date and
// time texts of the user's settings. GetCountryInfo leaves the separators,
// day-half texts, orders and ready-made formats in AppData; the two
// formatters read those fields and print with formats of their own table
// (a format text in a shared block is never handed to printf).
#include "Globals.h"
#include "TextUtil.h"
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

extern "C" void APIENTRY FormatFileDate(PSZ buf, FDATE date) {
    AppData* app = App();
    if (!buf || !app) return;
    int day = date.day, month = date.month, year = 1980 + date.year;
    const char* sep = app->szDateSep[0] ? app->szDateSep : "";
    char sepText[2] = {sep[0], 0};
    const char* fmt = DateFormat(app->fLeadingZero, app->ulDateOrder);
    switch (app->ulDateOrder) {
        case 0: std::snprintf(buf, kFormatRoom, fmt, month, sepText, day, sepText, year); break;
        case 1: std::snprintf(buf, kFormatRoom, fmt, day, sepText, month, sepText, year); break;
        case 2: std::snprintf(buf, kFormatRoom, fmt, year, sepText, month, sepText, day); break;
        default: break;  // another order leaves the text as it was
    }
}

extern "C" void APIENTRY FormatFileTime(PSZ buf, FTIME time) {
    AppData* app = App();
    if (!buf || !app) return;
    int hours = time.hours, minutes = time.minutes;
    char sep[2] = {app->szTimeSep[0], 0};
    bool twelve = app->f12Hour;
    const char* fmt = TimeFormat(app->fLeadingZero, twelve);
    if (twelve) {
        std::string half = hours >= 12 ? FieldText(app->szPM) : FieldText(app->szAM);
        std::snprintf(buf, kFormatRoom, fmt, (hours + 11) % 12 + 1, sep, minutes, half.c_str());
    } else {
        std::snprintf(buf, kFormatRoom, fmt, hours, sep, minutes);
    }
}
