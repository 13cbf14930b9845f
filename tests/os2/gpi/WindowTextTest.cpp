/*
 * Checks WinDrawText on a 200 by 40 paint target: the rectangle it reports, the number of
 * characters it returns and the pels it leaves. Each test builds its own TextWindow, whose
 * constructor selects the font and records its metrics, so expected widths and heights are
 * computed from cell, height and ascender. Extent only asks for the layout, while the direct
 * WinDrawText calls draw and the results are read back with Pel.
 */
#include "tests/os2/gpi/PaintTarget.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

struct TextWindow : PaintTarget {
    LONG cell = 0, height = 0, ascender = 0;
    TextWindow() : PaintTarget(200, 40) {
        FATTRS fat{};
        fat.usRecordLength = sizeof fat;
        std::strcpy(fat.szFacename, "System VIO");
        fat.lMaxBaselineExt = 16;
        GpiCreateLogFont(hps, nullptr, 1, &fat);
        GpiSetCharSet(hps, 1);
        FONTMETRICS fm;
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        cell = fm.lAveCharWidth;
        height = fm.lMaxBaselineExt;
        ascender = fm.lMaxAscender;
    }
    // The rectangle is taken by value, so the query overwrites only this copy and the next call
    // starts from the full area again.
    RECTL Extent(const char* text, ULONG flags, RECTL r = {0, 0, 200, 40}) {
        WinDrawText(hps, -1, text, &r, CLR_BLACK, CLR_WHITE, flags | DT_QUERYEXTENT);
        return r;
    }
};

TEST(WinDrawText, AlignsInItsRectangle) {
    TextWindow t;
    RECTL left = t.Extent("abcd", DT_LEFT | DT_TOP);
    EXPECT_EQ(left.xLeft, 0);
    EXPECT_EQ(left.xRight, 4 * t.cell);
    EXPECT_EQ(left.yTop, 40);
    RECTL right = t.Extent("abcd", DT_RIGHT | DT_BOTTOM);
    EXPECT_EQ(right.xRight, 200);
    EXPECT_EQ(right.yBottom, 0);
    RECTL center = t.Extent("abcd", DT_CENTER | DT_VCENTER);
    // With a cell of 8, for example, the text is 32 wide and starts at (200 - 32) / 2 = 84.
    EXPECT_EQ(center.xLeft, (200 - 4 * t.cell) / 2);
    EXPECT_EQ(center.yBottom, (40 - t.height) / 2);
}

TEST(WinDrawText, MnemonicIsHiddenAndUnderlined) {
    TextWindow t;
    RECTL plain = t.Extent("File", 0);
    RECTL mnemonic = t.Extent("~File", DT_MNEMONIC);
    EXPECT_EQ(mnemonic.xRight, plain.xRight);
    RECTL r{0, 0, 200, 40};
    LONG used = WinDrawText(t.hps, -1, "~File", &r, CLR_RED, CLR_WHITE, DT_MNEMONIC | DT_ERASERECT);
    // The hidden tilde is counted too: one for it and four for "File".
    EXPECT_EQ(used, 5);
    // An underline under the F only: a full red row segment below the baseline.
    int redUnderF = 0, redUnderI = 0;
    LONG y = 40 - t.ascender - 2;
    for (int x = 0; x < t.cell; ++x) redUnderF += t.Pel(x, y) == 0xFF0000;
    for (int x = t.cell; x < 2 * t.cell; ++x) redUnderI += t.Pel(x, y) == 0xFF0000;
    EXPECT_EQ(redUnderF, t.cell);
    EXPECT_EQ(redUnderI, 0);
    // A doubled tilde stands for one visible tilde, so four characters take three cells.
    EXPECT_EQ(t.Extent("a~~b", DT_MNEMONIC).xRight, 3 * t.cell);
}

TEST(WinDrawText, WordBreakDrawsOneLineAndCountsItsCharacters) {
    TextWindow t;
    // Nine cells hold "one two " (8), but adding "three" would need 13.
    RECTL r{0, 0, 9 * t.cell, 40};
    const char* text = "one two three";
    LONG used = WinDrawText(t.hps, -1, text, &r, CLR_BLACK, CLR_WHITE, DT_WORDBREAK);
    EXPECT_EQ(used, 8);  // "one two " then "three" on the next call
    RECTL rest{0, 0, 9 * t.cell, 40};
    EXPECT_EQ(WinDrawText(t.hps, -1, text + used, &rest, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 5);
    RECTL line{0, 0, 200, 40};
    // The line break is consumed with its line: two letters plus CR and LF.
    EXPECT_EQ(WinDrawText(t.hps, -1, "ab\r\ncd", &line, CLR_BLACK, CLR_WHITE, 0), 4);
    RECTL narrow{0, 0, 2 * t.cell, 40};
    // A word wider than the rectangle is split where it stops fitting, so the count still
    // advances.
    EXPECT_EQ(WinDrawText(t.hps, -1, "abcdef", &narrow, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 2);
}

TEST(WinDrawText, ErasesAndClipsToTheRectangle) {
    TextWindow t;
    RECTL r{10, 10, 20, 30};
    WinDrawText(t.hps, -1, "WWWWWWWW", &r, CLR_BLACK, CLR_YELLOW, DT_ERASERECT | DT_VCENTER);
    EXPECT_EQ(t.Pel(10, 10), 0xFFFF00u);
    for (int y = 0; y < 40; ++y) {
        // Columns 5 and 25 lie on either side of the 10 to 20 span, so neither the erase nor the
        // eight letters may change them.
        EXPECT_EQ(t.Pel(25, y), 0x101010u);
        EXPECT_EQ(t.Pel(5, y), 0x101010u);
    }
    EXPECT_EQ(WinDrawText(t.hps, 3, nullptr, &r, CLR_BLACK, CLR_WHITE, 0), 0);
    EXPECT_EQ(WinDrawText(t.hps, -1, "x", &r, 99, CLR_WHITE, 0), 0);
}

}  // namespace
