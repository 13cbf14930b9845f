// Settings and run-time blocks for the formatting services, without windows:
// the kept IniData and AppData point at the fixture's own.
#pragma once
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include "tarncore/tarncore.h"
#include <memory>

namespace twtest {

// Supplies zeroed settings with US-style separators, reachable through the globals while the
// object lives, and packs dates and times into their FAT bit fields for the tests.
struct FormatBlocks {
    std::unique_ptr<IniData> ini = std::make_unique<IniData>();
    std::unique_ptr<AppData> app = std::make_unique<AppData>();
    FormatBlocks() {
        *ini = {};
        *app = {};
        ini->ulSizeUnit = 1;
        tw::CopyText(app->szThousandSep, ",");
        tw::CopyText(app->szDecimalSep, ".");
        tw::CopyText(app->szDateSep, "/");
        tw::CopyText(app->szTimeSep, ":");
        tw::CopyText(app->szAM, "AM");
        tw::CopyText(app->szPM, "PM");
        tw::G().ini = ini.get();
        tw::G().app = app.get();
    }
    // Runs before the members are destroyed, so the globals let go of the blocks before their
    // memory is freed.
    ~FormatBlocks() { tw::ResetGlobalsForTesting(); }
};

inline FDATE Date(int day, int month, int year) {
    FDATE d{};
    d.day = USHORT(day);
    d.month = USHORT(month);
    // Years count from 1980 in seven bits: 1996 is stored as 16, and 2107 is the last that fits.
    d.year = USHORT(year - 1980);
    return d;
}
inline FTIME Time(int hours, int minutes, int seconds = 0) {
    FTIME t{};
    t.hours = USHORT(hours);
    t.minutes = USHORT(minutes);
    // Seconds are kept in pairs, so 7 is stored as 3 and reads back as 6.
    t.twosecs = USHORT(seconds / 2);
    return t;
}
inline ULONG DateWord(int day, int month, int year) {
    FDATE d = Date(day, month, year);
    USHORT w;
    // Copies the bits unchanged: 4 July 1996 gives 16 * 512 + 7 * 32 + 4 = 8420. With the year on
    // top, later dates are larger numbers.
    std::memcpy(&w, &d, sizeof w);
    return w;
}

}  // namespace twtest
