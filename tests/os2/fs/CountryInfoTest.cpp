// DosQueryCtryInfo from locales made for the test: country, date order,
// clock and separators in the process code page.
#include "tests/os2/fs/Locales.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Checks the country settings that DosQueryCtryInfo derives from the active locale. Query wraps
// the call for the tests, with country 0 for the current one and code page 0 for that of the
// process, and passes the return code back only when asked. The locale has to be set with
// UseLocale before the query, and a test is skipped where that locale cannot be made.
COUNTRYINFO Query(APIRET* rc = nullptr, ULONG country = 0) {
    COUNTRYCODE cc{country, 0};
    COUNTRYINFO ci{};
    ULONG got = 0;
    APIRET r = DosQueryCtryInfo(sizeof ci, &cc, &ci, &got);
    if (rc) *rc = r;
    return ci;
}

}  // namespace

TEST(CountryInfo, ThreeLocales) {
    struct Case {
        const char* locale;
        ULONG country, dateOrder;
        UCHAR clock;
        const char *thousands, *decimal, *date, *time;
    };
    // Date order 0 puts the month first and 1 the day; clock 0 is the 12-hour and 1 the 24-hour
    // form.
    Case cases[] = {
        {"en_US", 1, 0, 0, ",", ".", "/", ":"},
        {"en_GB", 44, 1, 1, ",", ".", "/", ":"},
        {"de_DE", 49, 1, 1, ".", ",", ".", ":"},
    };
    for (const Case& c : cases) {
        if (!twtest::UseLocale(c.locale)) GTEST_SKIP() << "localedef cannot make " << c.locale << " (package locales)";
        // Starts as an error, so success must come from the call itself.
        APIRET rc = 1;
        COUNTRYINFO ci = Query(&rc);
        ASSERT_EQ(rc, NO_ERROR);
        EXPECT_EQ(ci.country, c.country) << c.locale;
        EXPECT_EQ(ci.fsDateFmt, c.dateOrder) << c.locale;
        EXPECT_EQ(ci.fsTimeFmt, c.clock) << c.locale;
        EXPECT_STREQ(ci.szThousandsSeparator, c.thousands) << c.locale;
        EXPECT_STREQ(ci.szDecimal, c.decimal) << c.locale;
        EXPECT_STREQ(ci.szDateSeparator, c.date) << c.locale;
        EXPECT_STREQ(ci.szTimeSeparator, c.time) << c.locale;
    }
}

TEST(CountryInfo, AMultiByteSeparatorBecomesOneCodePageCharacter) {
    // French groups digits with a (narrow) no-break space, several bytes in UTF-8.
    if (!twtest::UseLocale("fr_FR")) GTEST_SKIP() << "localedef cannot make fr_FR (package locales)";
    COUNTRYINFO ci = Query();
    EXPECT_EQ(ci.country, 33u);
    EXPECT_EQ(std::strlen(ci.szThousandsSeparator), 1u);
    EXPECT_EQ(static_cast<unsigned char>(ci.szThousandsSeparator[0]), 0xFF);  // code page 850's no-break space
    EXPECT_STREQ(ci.szDecimal, ",");
}

TEST(CountryInfo, OtherCountriesAndShortBuffers) {
    if (!twtest::UseLocale("de_DE")) GTEST_SKIP() << "localedef cannot make de_DE (package locales)";
    APIRET rc = 0;
    // 49 is the country of the active locale, so naming it works just like 0; 81 does not belong
    // to it and is refused.
    Query(&rc, 49);
    EXPECT_EQ(rc, NO_ERROR);
    Query(&rc, 81);
    EXPECT_EQ(rc, ERROR_NO_COUNTRY_OR_CODEPAGE);
    COUNTRYCODE cc{0, 0};
    unsigned char buf[8];
    // The fill pattern reveals stray writes: with 4 bytes asked for, only the country number fits
    // and byte 4 must still be 0xAB.
    std::memset(buf, 0xAB, sizeof buf);
    ULONG got = 0;
    EXPECT_EQ(DosQueryCtryInfo(4, &cc, reinterpret_cast<PCOUNTRYINFO>(buf), &got), NO_ERROR);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(buf[4], 0xAB);  // nothing past what was asked for
    EXPECT_EQ(DosQueryCtryInfo(44, nullptr, reinterpret_cast<PCOUNTRYINFO>(buf), &got), ERROR_INVALID_PARAMETER);
}
