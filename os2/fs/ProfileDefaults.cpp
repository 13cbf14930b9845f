/*
 * Gathers fallback entries for a profile from the national settings, the BROWSER variable and
 * fixed file associations. Each builder returns one application whose values already end in NUL,
 * and UserProfileDefaults joins them on its first call. Later calls return the same object, so
 * changes to the environment after that have no effect.
 */
#include "os2/fs/ProfileDefaults.h"
#include "os2/fs/NationalSettings.h"
#include <cstdlib>

namespace os2::fs {
namespace {

// The NUL counts in the stored length: "20001" becomes 6 bytes and an empty string 1.
std::string Str(const std::string& s) { return s + '\0'; }  // stored as strings are

ProfileApp National() {
    NationalSettings s = ReadNationalSettings();
    ProfileApp app{"PM_National", {}};
    auto add = [&](const char* key, const std::string& value) { app.keys.emplace_back(key, Str(value)); };
    add("iCountry", std::to_string(s.country));
    add("iDate", std::to_string(s.dateOrder));
    add("iTime", s.twelveHour ? "0" : "1");
    add("iLzero", "0");
    add("sDate", s.dateSep);
    add("sTime", s.timeSep);
    add("s1159", s.am);
    add("s2359", s.pm);
    add("sThousand", s.thousandSep);
    add("sDecimal", s.decimalSep);
    // The list separator must differ from a decimal comma, or "1,5" would read as two items.
    add("sList", s.decimalSep == "," ? ";" : ",");
    add("sCurrency", s.currency);
    add("iCurrency", std::to_string(s.currencyAfter));
    add("iDigits", "2");
    add("iMeasure", s.country == 1 ? "2" : "1");
    return app;
}

ProfileApp Browser() {
    std::string browser = "xdg-open";
    if (const char* b = std::getenv("BROWSER"); b && *b) {
        std::string list = b;
        // BROWSER may be a colon-separated list and the first entry wins: "a:b" gives "a". Without
        // a colon, find returns npos and the whole text is kept; ":b" gives an empty name, hence
        // the second fallback.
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
