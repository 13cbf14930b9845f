#include "ProfileDefaults.h"
#include <clocale>
#include <cstdlib>
#include <cstring>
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

std::string Str(const std::string& s) { return s + '\0'; }  // stored as strings are

ProfileApp National() {
    std::string name = LocaleName();
    locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    bool usable = loc != nullptr && name != "C" && name != "POSIX";
    auto info = [&](nl_item item, const char* fallback) -> std::string {
        if (!usable) return fallback;
        const char* v = nl_langinfo_l(item, loc);
        return v && *v ? v : fallback;
    };
    int country = usable ? CountryOf(name) : 1;
    std::string dateFormat = info(D_FMT, "%m/%d/%y");
    std::string timeFormat = info(T_FMT, "%I:%M:%S %p");
    // The order of the date fields and the separator between them.
    size_t d = dateFormat.find("%d"), m = dateFormat.find("%m"), y = dateFormat.find_first_of("yY");
    int iDate = 0;
    if (d != std::string::npos && m != std::string::npos && y != std::string::npos) {
        if (y < m && m < d) iDate = 2;
        else if (d < m) iDate = 1;
    }
    std::string sDate = "/";
    for (size_t i = 0; i + 1 < dateFormat.size(); ++i)
        if (dateFormat[i] == '%' && i + 2 < dateFormat.size() && dateFormat[i + 2] != '%') {
            sDate = std::string(1, dateFormat[i + 2]);
            break;
        }
    bool twelve = timeFormat.find("%I") != std::string::npos || timeFormat.find("%r") != std::string::npos;
    std::string sTime = ":";
    size_t h = timeFormat.find_first_of("HI");
    if (h != std::string::npos && h + 1 < timeFormat.size() && timeFormat[h + 1] != '%')
        sTime = std::string(1, timeFormat[h + 1]);
    std::string am = twelve ? info(AM_STR, "AM") : "", pm = twelve ? info(PM_STR, "PM") : "";
    std::string thousand = info(THOUSEP, ","), decimal = info(RADIXCHAR, ".");
    if (!usable) thousand = ",";
    std::string currency = usable ? info(CRNCYSTR, "$") : "-$";
    int iCurrency = 0;
    if (!currency.empty()) {
        // '-' before the amount, '+' after it, '.' in place of the decimal point.
        if (currency[0] == '+') iCurrency = 1;
        currency = currency.substr(1);
    }
    if (loc) freelocale(loc);
    ProfileApp app{"PM_National", {}};
    auto add = [&](const char* key, const std::string& value) { app.keys.emplace_back(key, Str(value)); };
    add("iCountry", std::to_string(country));
    add("iDate", std::to_string(iDate));
    add("iTime", twelve ? "0" : "1");
    add("iLzero", "0");
    add("sDate", sDate);
    add("sTime", sTime);
    add("s1159", am);
    add("s2359", pm);
    add("sThousand", thousand);
    add("sDecimal", decimal);
    add("sList", decimal == "," ? ";" : ",");
    add("sCurrency", currency.empty() ? "$" : currency);
    add("iCurrency", std::to_string(iCurrency));
    add("iDigits", "2");
    add("iMeasure", country == 1 ? "2" : "1");
    return app;
}

ProfileApp Browser() {
    std::string browser = "xdg-open";
    if (const char* b = std::getenv("BROWSER"); b && *b) {
        std::string list = b;
        browser = list.substr(0, list.find(':'));
        if (browser.empty()) browser = "xdg-open";
    }
    return ProfileApp{"WPURLDEFAULTSETTINGS",
                      {{"DefaultBrowserExe", Str(browser)}, {"DefaultWorkingDir", Str("")}, {"DefaultParameters", Str("")}}};
}

}  // namespace

const ProfileData& UserProfileDefaults() {
    static const ProfileData defaults = [] {
        const std::string editor = Str("20001"), browser = Str("20002");
        ProfileData d;
        d.push_back(National());
        d.push_back(Browser());
        d.push_back(ProfileApp{"PMWP_ASSOC_FILTER",
                               {{"*.TXT", editor}, {"*.DOC", editor}, {"*.INI", editor}, {"*.CMD", editor},
                                {"*.LOG", editor}, {"*.HTM", browser}, {"*.HTML", browser}}});
        d.push_back(ProfileApp{"PMWP_ASSOC_TYPE", {{"Plain Text", editor}, {"HTML", browser}}});
        return d;
    }();
    return defaults;
}

}  // namespace os2::fs
