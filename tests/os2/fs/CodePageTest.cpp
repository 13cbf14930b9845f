#include "os2/codepage.h"
#include "os2/errors.h"
#include <gtest/gtest.h>

namespace {

TEST(CodePages, RoundTripThroughUtf8) {
    struct Case {
        ULONG cp;
        const char* utf8;
    } cases[] = {
        {437, "caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x82 \xC2\xBD"},   // café ─│ ½
        {850, "\xC3\x84rger \xC3\x9F \xC3\xB8"},                   // Ärger ß ø
        {852, "\xC5\x81\xC3\xB3\xC4\x91"},                          // Łóđ
        {866, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},  // Привет
        {1250, "\xC5\xBD\xC3\xA1k"},                                // Žák
        {1251, "\xD0\xAF"},                                         // Я
        {1252, "\xE2\x82\xAC 5"},                                   // € 5
        {819, "\xC3\xBF"},                                          // ÿ
        {912, "\xC5\x99"},                                          // ř
        {1208, "\xE6\x97\xA5\xE6\x9C\xAC"},                          // 日本
    };
    for (auto& c : cases) {
        std::string bytes = os2::Utf8ToCp(c.cp, c.utf8);
        EXPECT_EQ(bytes.find('?'), std::string::npos) << c.cp;
        EXPECT_EQ(os2::CpToUtf8(c.cp, bytes), c.utf8) << c.cp;
    }
    EXPECT_EQ(os2::Utf8ToCp(850, "\xC3\xA9"), "\x82");  // é is 0x82 in the PC code pages
    EXPECT_EQ(os2::CpToUtf8(437, "\xB3"), "\xE2\x94\x82");
}

TEST(CodePages, EveryByteOfASingleByteCodePageSurvives) {
    for (ULONG cp : {437u, 850u, 852u, 857u, 860u, 862u, 863u, 865u, 866u, 869u}) {
        std::string all;
        for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
        std::string utf8 = os2::CpToUtf8(cp, all);
        std::string back = os2::Utf8ToCp(cp, utf8);
        // Bytes a code page leaves undefined come back as "?", all others as they were.
        ASSERT_EQ(back.size(), all.size()) << cp;
        for (size_t i = 0; i < all.size(); ++i)
            if (back[i] != all[i]) {
                EXPECT_EQ(back[i], '?') << cp << " byte " << i + 1;
            }
    }
}

TEST(CodePages, BadInputIsReplacedNotDropped) {
    EXPECT_EQ(os2::Utf8ToCp(850, "a\xE6\x97\xA5z"), "a?z");  // no 日 in 850
    EXPECT_EQ(os2::Utf8ToCp(850, "a\xFF\xC3z", '#'), "a##z");  // not UTF-8 at all
    EXPECT_EQ(os2::Utf8ToCp(1208, "ok\xC3"), "ok?");
    EXPECT_EQ(os2::CpToUtf8(1208, "\xFF"), "\xEF\xBF\xBD");
    EXPECT_EQ(os2::CpToUtf8(12345, "x"), "");
    std::string big(100000, 'x');
    big += "\xC3\xA9";
    EXPECT_EQ(os2::Utf8ToCp(850, big).size(), 100001u);
}

TEST(CodePages, DisplayTable) {
    const auto& t = os2::CodePageTable(437);
    EXPECT_EQ(t['A'], U'A');
    EXPECT_EQ(t[0xB3], U'\x2502');
    EXPECT_EQ(t[0x01], U'\x0001');
    const auto& glyphs = os2::CodePageTable(437, true);
    EXPECT_EQ(glyphs[0x01], U'\x263A');
    EXPECT_EQ(glyphs[0x7F], U'\x2302');
    EXPECT_EQ(os2::CodePageTable(1252)[0x80], U'\x20AC');
    EXPECT_EQ(os2::CodePageTable(1208)[0xE9], U'\x00E9');
}

// One table per code page for input and display: the code page's own
// characters (U+FFFD where it defines none), none for a multi-byte or an
// unknown page, and the PC symbols only for PC code pages.
TEST(CodePages, OneTableForInputAndDisplay) {
    const os2::CodePageBytes* latin9 = os2::FindCodePageTable(923);
    ASSERT_NE(latin9, nullptr);
    EXPECT_EQ((*latin9)[0xA4], U'\x20AC');
    const os2::CodePageBytes* cp1252 = os2::FindCodePageTable(1252);
    ASSERT_NE(cp1252, nullptr);
    EXPECT_EQ((*cp1252)[0x81], U'\xFFFD');
    EXPECT_EQ(os2::FindCodePageTable(1208), nullptr);
    EXPECT_EQ(os2::FindCodePageTable(12345), nullptr);
    EXPECT_EQ(os2::CodePageTable(12345)[0xE9], U'\x00E9');
    EXPECT_EQ(os2::CodePageTable(819, true)[0x01], U'\x0001');
    EXPECT_EQ(os2::CodePageTable(850, true)[0x01], U'\x263A');
}

TEST(CodePages, ProcessCodePage) {
    ULONG list[4], cb = 0;
    ASSERT_EQ(DosQueryCp(sizeof list, list, &cb), NO_ERROR);
    EXPECT_EQ(cb, 12u);
    EXPECT_TRUE(os2::IsSupportedCp(list[0]));
    ULONG original = list[0];
    EXPECT_EQ(DosSetProcessCp(866), NO_ERROR);
    ASSERT_EQ(DosQueryCp(4, list, &cb), NO_ERROR);
    EXPECT_EQ(cb, 4u);
    EXPECT_EQ(list[0], 866u);
    EXPECT_EQ(os2::Utf8ToCp(0, "\xD0\xAF"), "\x9F");  // 0 is the process code page
    EXPECT_EQ(DosSetProcessCp(4711), ERROR_INVALID_CODE_PAGE);
    EXPECT_EQ(DosQueryCp(2, list, &cb), ERROR_CPLIST_TOO_SMALL);
    DosSetProcessCp(original);
}

}  // namespace
