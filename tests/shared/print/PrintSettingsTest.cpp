// The stored print records: ValidatePrintSettings' ranges, and records read
// from stored bytes made safe (texts, margins, port).
#include "tarncore/IniData.h"
#include "tarncore/PrintDefaults.h"
#include "tarncore/PrintSettings.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The checks go from the plain struct to its stored bytes: the validator is first called directly
// on a PrintSettings, then records are stored into and loaded from byte arrays, some of them
// inside an IniData. Round trips also read the raw bytes at fixed offsets, so a change of field
// order or size shows up even when load and store still agree with each other. The damaged records
// go through loading alone, with no validation call here, so loading itself has to end the texts
// and replace bad numbers.
TEST(ValidatePrintSettings, AllZerosComeOutInRange) {
    PrintSettings s{};
    ValidatePrintSettings(&s);
    EXPECT_EQ(s.rangeFile, 1);
    EXPECT_EQ(s.startLine, 1);
    EXPECT_EQ(s.endLine, 99999);
    EXPECT_EQ(s.startPage, 1);
    EXPECT_EQ(s.endPage, 9999);
    EXPECT_EQ(s.pageSize, 60);
    EXPECT_EQ(s.tabSize, 0);  // 0 is a valid tab size
    EXPECT_EQ(s.portTopMargin + s.portLeftMargin + s.portRightMargin + s.portBottomMargin, 0);
}

TEST(ValidatePrintSettings, EachFieldIsCorrectedByItself) {
    // Both limits and the first value beyond them are tried: page sizes 1 and 150 stay while -1
    // and 151 become 60, and tab sizes 0 and 16 stay while -1 and 17 become 8.
    struct Case {
        LONG pageSize, tabSize, expectPageSize, expectTabSize;
    } cases[] = {{150, 16, 150, 16}, {151, 17, 60, 8}, {-1, -1, 60, 8}, {1, 0, 1, 0}};
    for (const Case& c : cases) {
        PrintSettings s{};
        s.pageSize = c.pageSize;
        s.tabSize = c.tabSize;
        ValidatePrintSettings(&s);
        EXPECT_EQ(s.pageSize, c.expectPageSize) << c.pageSize;
        EXPECT_EQ(s.tabSize, c.expectTabSize) << c.tabSize;
    }
    PrintSettings s{};
    // 50 is the largest margin kept here. 51 and -1 become 0 without disturbing the valid left
    // margin beside them.
    s.portRightMargin = 51;
    s.portLeftMargin = 50;
    s.portTopMargin = -1;
    s.startPage = 50;
    s.endPage = 10;
    // A chosen page range leaves rangeFile at 0; only a record with no range chosen, like the
    // all-zero one, gets rangeFile 1.
    s.rangePages = 1;
    ValidatePrintSettings(&s);
    EXPECT_EQ(s.portRightMargin, 0);
    EXPECT_EQ(s.portLeftMargin, 50);
    EXPECT_EQ(s.portTopMargin, 0);
    EXPECT_EQ(s.startPage, 50);  // a start above its end stays
    EXPECT_EQ(s.endPage, 10);
    EXPECT_EQ(s.rangeFile, 0);
}

TEST(StoredPrintSettings, TheRecordSitsInIniDataAndKeepsItsDefaults) {
    IniData ini{};
    ASSERT_TRUE(TwFillPrintDefaults(&ini));
    PrintSettings s = tarncore::LoadPrintSettings(ini.PrintSettings);
    EXPECT_EQ(s.leftMargin, 12.0);
    EXPECT_EQ(s.rightMargin, 12.0);
    EXPECT_EQ(s.topMargin, 19.0);
    EXPECT_EQ(s.bottomMargin, 12.0);
    EXPECT_EQ(s.unitsMm, 1);
    EXPECT_EQ(s.endPage, 999);
    EXPECT_EQ(s.rangeFile, 1);
    EXPECT_EQ(s.fromEditor, 1);
    s.lineNumbers = 1;
    std::strcpy(s.header, "Head");
    tarncore::StorePrintSettings(s, ini.PrintSettings);
    LONG stored;
    // lineNumbers has to sit at byte 40 and the header at byte 304. The value is copied out
    // because a byte array promises no alignment for a LONG.
    std::memcpy(&stored, ini.PrintSettings + 40, 4);
    EXPECT_EQ(stored, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(ini.PrintSettings + 304), "Head");
}

TEST(StoredPrintSettings, BadBytesAreMadeSafe) {
    BYTE bytes[sizeof(PrintSettings)];
    std::memset(bytes, 'A', sizeof bytes);  // no text ends, every number is odd
    double nan = std::numeric_limits<double>::quiet_NaN(), negative = -5, huge = std::numeric_limits<double>::infinity();
    std::memcpy(bytes + 0, &nan, 8);
    std::memcpy(bytes + 8, &negative, 8);
    std::memcpy(bytes + 16, &huge, 8);
    PrintSettings s = tarncore::LoadPrintSettings(bytes);
    // The input holds no zero byte in these texts, so loading must write the terminator itself, or
    // strlen would run on into the next field.
    EXPECT_EQ(std::strlen(s.printer), 255u);
    EXPECT_EQ(std::strlen(s.header), 127u);
    EXPECT_EQ(std::strlen(s.footer), 127u);
    EXPECT_EQ(std::strlen(s.printerInit), 82u);
    // NaN, -5 and infinity all become 0. NaN needs its own care, since "less than" and "greater
    // than" are both false for it and a plain range test lets it through.
    EXPECT_EQ(s.leftMargin, 0.0);
    EXPECT_EQ(s.rightMargin, 0.0);
    EXPECT_EQ(s.topMargin, 0.0);
    EXPECT_EQ(s.pageSize, 60);  // 0x41414141
    EXPECT_EQ(tarncore::PortOf(s), 0);
    struct {
        const char* port;
        int expect;
    } ports[] = {{"LPT1", 1}, {"lpt3", 3}, {"LPT4", 0}, {"LPT0", 0}, {"Lase", 0}, {"", 0}};
    for (auto p : ports) {
        // The port text starts at byte 640. Clearing five bytes first leaves room for four
        // characters and a terminator, and removes the previous case's text.
        std::memset(bytes + 640, 0, 5);
        std::memcpy(bytes + 640, p.port, std::strlen(p.port));
        PrintSettings q = tarncore::LoadPrintSettings(bytes);
        EXPECT_EQ(tarncore::PortOf(q), p.expect) << p.port;
        // LPT4 and LPT0 have the form of a port but no valid number, so loading must empty the
        // text as well as give port 0.
        if (p.expect == 0 && std::strncmp(p.port, "LPT", 3) == 0) {
            EXPECT_STREQ(q.port, "");
        }
    }
}

TEST(StoredPrnFont, TheFontRecordKeepsItsLayoutAndSafeSizes) {
    IniData ini{};
    PrnFont f{};
    f.lMatch = -3;
    f.points = 8;
    f.decipoints = 85;
    std::strcpy(f.faceName, "Courier");
    tarncore::StorePrnFont(f, ini.PrnFontText);
    LONG deci;
    std::memcpy(&deci, ini.PrnFontText + 16, 4);
    EXPECT_EQ(deci, 85);
    EXPECT_STREQ(reinterpret_cast<const char*>(ini.PrnFontText + 20), "Courier");
    PrnFont back = tarncore::LoadPrnFont(ini.PrnFontText);
    EXPECT_EQ(back.decipoints, 85);
    EXPECT_EQ(back.lMatch, -3);
    BYTE junk[sizeof(PrnFont)];
    // A LONG of 0xFF bytes reads as -1, so the size falls back to 100 decipoints.
    std::memset(junk, 0xFF, sizeof junk);
    PrnFont bad = tarncore::LoadPrnFont(junk);
    EXPECT_EQ(bad.decipoints, 100);
    EXPECT_EQ(bad.points, 10);
    EXPECT_EQ(std::strlen(bad.faceName), 31u);
}

}  // namespace
