// CommaFormat's cases, the date and time texts in the three orders and both
// clocks, and GetCountryInfo from the user profile's "PM_National" keys.
#include "tests/shared/FormatBlocks.h"
#include "os2/prf.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>

using twtest::Date;
using twtest::FormatBlocks;
using twtest::Time;

namespace {
std::string Comma(ULONG value, BOOL exact, USHORT type) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    return CommaFormat(value, buf, exact, type);
}
}  // namespace

TEST(CommaFormat, TableOfCases) {
    FormatBlocks f;
    struct Case { ULONG unit; BOOL noFraction; ULONG value; BOOL exact; USHORT type; const char* text; };
    Case cases[] = {
        {1, 0, 1234567, TRUE, 0, "1,234,567"},      // the editor's call
        {1, 0, 0, TRUE, 0, "0"},
        {1, 0, 999, FALSE, 1, "999"},
        {1, 0, 4294967295u, TRUE, 0, "4,294,967,295"},
        {2, 0, 1536, FALSE, 1, "1.5K"},
        {2, 1, 1536, FALSE, 1, "1K"},
        {2, 0, 0, FALSE, 1, "0K"},
        {2, 0, 1024, FALSE, 1, "1K"},
        {4, 0, 5000000, FALSE, 1, "4,882.8K"},      // below 10 MB the value stays in kilobytes
        {4, 0, 20971520, FALSE, 1, "20M"},
        {4, 0, 0, FALSE, 1, "0M"},
        {4, 0, 7, FALSE, 4, "7M"},
        {1, 0, 300, FALSE, 2, "300K"},              // kilobytes with size unit bytes
        {2, 0, 3072, TRUE, 2, "3K"},
        {4, 0, 1572864, TRUE, 2, "1,536M"},         // kilobytes as megabytes
        {4, 1, 1572864 + 512, TRUE, 2, "1,536.5M"},  // the exact megabyte row ignores the no-fraction setting
        {4, 0, 0x80000000u, TRUE, 2, "2,097,152M"},  // above 0x7FFFFFFF: no fraction
    };
    for (const Case& c : cases) {
        f.ini->ulSizeUnit = c.unit;
        f.ini->fNoFraction = c.noFraction;
        EXPECT_EQ(Comma(c.value, c.exact, c.type), c.text) << c.value << " unit " << c.unit << " type " << c.type;
    }
}

TEST(CommaFormat, FractionsRoundToOneDigitAndCarry) {
    FormatBlocks f;
    f.ini->ulSizeUnit = 2;
    EXPECT_EQ(Comma(2047, FALSE, 1), "2K");     // 1.999: carried, never "11K"
    EXPECT_EQ(Comma(1025, FALSE, 1), "1K");     // a remainder too small for a tenth: no exponent
    EXPECT_EQ(Comma(1126, FALSE, 1), "1.1K");
    EXPECT_EQ(Comma(1280, FALSE, 1), "1.2K");   // 1.25 rounds to even, as printf does
    EXPECT_EQ(Comma(1024 * 1023 + 1000, FALSE, 1), "1,024K");  // 1023.98 carries into the thousands
    f.ini->ulSizeUnit = 4;
    EXPECT_EQ(Comma(20971521, FALSE, 1), "20M");
    EXPECT_EQ(Comma(20971520 + 1048000, FALSE, 1), "21M");
}

TEST(CommaFormat, NationalSeparatorsAndUnitZero) {
    FormatBlocks f;
    tw::CopyText(f.app->szThousandSep, ".");
    tw::CopyText(f.app->szDecimalSep, ",");
    f.ini->ulSizeUnit = 0;  // stored back as bytes
    EXPECT_EQ(Comma(1234567, TRUE, 0), "1.234.567");
    EXPECT_EQ(f.ini->ulSizeUnit, 1u);
    f.ini->ulSizeUnit = 2;
    EXPECT_EQ(Comma(1536, FALSE, 1), "1,5K");
    f.app->szThousandSep[0] = 0;
    EXPECT_EQ(Comma(1234567, TRUE, 0), "1234567");
}

TEST(FormatFileDate, ThreeOrdersWithAndWithoutLeadingZeros) {
    FormatBlocks f;
    struct Case { ULONG order; ULONG lzero; const char* sep; const char* text; };
    Case cases[] = {
        {0, 0, "/", "7/4/1996"}, {1, 0, ".", "4.7.1996"}, {2, 0, "-", "1996-7-4"},
        {0, 1, "/", "07/04/1996"}, {1, 1, ".", "04.07.1996"}, {2, 1, "-", "1996-07-04"},
    };
    for (const Case& c : cases) {
        f.app->ulDateOrder = c.order;
        f.app->fLeadingZero = c.lzero;
        tw::CopyText(f.app->szDateSep, c.sep);
        char buf[16] = {};
        FormatFileDate(buf, Date(4, 7, 1996));
        EXPECT_STREQ(buf, c.text) << c.order << c.lzero;
    }
    f.app->ulDateOrder = 7;  // no such order: the text stays
    char buf[16] = "unchanged";
    FormatFileDate(buf, Date(4, 7, 1996));
    EXPECT_STREQ(buf, "unchanged");
}

TEST(FormatFileTime, BothClocksWithAndWithoutLeadingZeros) {
    FormatBlocks f;
    struct Case { ULONG twelve; ULONG lzero; int h, m; const char* text; };
    Case cases[] = {
        {1, 0, 13, 5, "1:05 PM"}, {1, 0, 0, 7, "12:07 AM"}, {1, 0, 12, 0, "12:00 PM"}, {1, 1, 9, 30, "09:30 AM"},
        {0, 0, 13, 5, "13:05"}, {0, 0, 0, 7, "0:07"}, {0, 1, 9, 3, "09:03"},
    };
    for (const Case& c : cases) {
        f.app->f12Hour = c.twelve;
        f.app->fLeadingZero = c.lzero;
        char buf[16] = {};
        FormatFileTime(buf, Time(c.h, c.m, 58));
        EXPECT_STREQ(buf, c.text) << c.h << ":" << c.m;
    }
}

namespace {
// A user profile of the test's own in a fresh configuration folder.
struct Profile {
    std::string dir = (std::filesystem::temp_directory_path() / ("tarncore-prf-" + std::to_string(::getpid()))).string();
    Profile() {
        std::filesystem::create_directories(dir);
        setenv("TW_CONFIG_DIR", dir.c_str(), 1);
    }
    ~Profile() {
        unsetenv("TW_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Set(const char* key, const char* value) { PrfWriteProfileString(HINI_USERPROFILE, "PM_National", key, value); }
};
}  // namespace

TEST(GetCountryInfo, ProfileKeysGiveSeparatorsOrderClockAndFormats) {
    FormatBlocks f;
    Profile p;
    p.Set("iDate", "1");
    p.Set("iTime", "1");
    p.Set("iLzero", "1");
    p.Set("sDate", ".");
    p.Set("sTime", ".");
    p.Set("sThousand", ".");
    p.Set("sDecimal", ",");
    p.Set("s1159", "vm");
    p.Set("s2359", "nm");
    EXPECT_EQ(GetCountryInfo(), 1u);
    EXPECT_EQ(f.app->ulDateOrder, 1u);
    EXPECT_EQ(f.app->f12Hour, 0u);
    EXPECT_EQ(f.app->fLeadingZero, 1u);
    EXPECT_STREQ(f.app->szDateSep, ".");
    EXPECT_STREQ(f.app->szThousandSep, ".");
    EXPECT_STREQ(f.app->szDecimalSep, ",");
    EXPECT_STREQ(f.app->szAM, "vm");
    EXPECT_STREQ(f.app->szDateFmt, "%02d%s%02d%s%02d");
    EXPECT_STREQ(f.app->szTimeFmt, "%02d%s%02d");
    EXPECT_STREQ(f.app->szTimeSecFmt, "%02d%s%02d%s%02d");
    EXPECT_STREQ(f.app->szDateTextFmt, "%s %02d%s%02d%s%02d");
    char buf[16];
    FormatFileDate(buf, Date(4, 7, 1996));
    EXPECT_STREQ(buf, "04.07.1996");
    p.Set("iTime", "0");
    p.Set("iLzero", "0");
    p.Set("iDate", "2");
    GetCountryInfo();
    EXPECT_EQ(f.app->f12Hour, 1u);
    EXPECT_STREQ(f.app->szTimeFmt, "%d%s%02d %s");
    EXPECT_STREQ(f.app->szDateFmt, "%02d%s%d%s%d");
    EXPECT_STREQ(f.app->szDateTextFmt, "%s %02d%s%d%s%d");
}

TEST(GetCountryInfo, BadValuesFallBackWithoutCuttingACharacter) {
    FormatBlocks f;
    Profile p;
    p.Set("iDate", "7");          // no such order
    p.Set("iLzero", "yes");       // not a number
    p.Set("iTime", "-3");
    p.Set("sThousand", "\xE2\x80\xAF");  // a narrow no-break space in UTF-8: three bytes
    p.Set("sDecimal", "\xC3\xA9");       // a letter the code page has: its one byte
    p.Set("sDate", "--");                // two characters do not fit
    GetCountryInfo();
    EXPECT_LE(f.app->ulDateOrder, 2u);
    EXPECT_EQ(f.app->fLeadingZero, 0u);
    EXPECT_LE(std::strlen(f.app->szThousandSep), 1u);  // the country's own, which may be none
    EXPECT_NE(static_cast<unsigned char>(f.app->szThousandSep[0]), 0xE2);  // never the cut first byte
    EXPECT_EQ(std::strlen(f.app->szDecimalSep), 1u);
    EXPECT_STRNE(f.app->szDateSep, "-");
    EXPECT_EQ(std::strlen(f.app->szDateSep), 1u);
}

TEST(GetCountryInfo, WithoutAppDataNothingHappens) {
    tw::ResetGlobalsForTesting();
    EXPECT_EQ(GetCountryInfo(), 1u);
}
