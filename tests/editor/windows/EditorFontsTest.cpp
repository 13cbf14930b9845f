// The editor's fonts: the bitmap font list, the view font with its code
// page from the file's EA, the fallback to "System VIO" 11 with its
// attempts, and measuring the cell without a window.
#include <atomic>
#include <cstring>
#include <thread>
#include "editor/windows/EditorFonts.h"
#include "editor/windows/FontList.h"
#include "tests/os2/gpi/PaintTarget.h"
#include "tests/editor/windows/PaintWorld.h"

namespace {

// A painting world without a window: the face and size go into the settings through SetFont, and
// SelectEditorFont or MeasureFont then picks them up and leaves the cell size, the code page and
// the success flag in the view. Fonts are finally created through a replaceable creator, which
// some tests swap for one that refuses a set number of times. That hook and its counters are
// shared by the whole process, so they have to be set before use and the hook is cleared after
// each test.
struct EditorFonts : ::testing::Test {
    PaintWorld w;
    // Clears the whole name first, so nothing of a longer earlier face stays behind the
    // terminator. The copy has no length check: the face must fit FontName with its terminator.
    void SetFont(const char* face, LONG size) {
        std::memset(w.settings.FontName, 0, sizeof w.settings.FontName);
        std::strcpy(w.settings.FontName, face);
        w.settings.FontSize = size;
    }
    // Runs even when an ASSERT has left the test body early, so a refusing creator cannot reach
    // the next test.
    void TearDown() override { SetLogFontCreator(nullptr); }
};

// Attempts counted by the creator below; it fails `failures` times, then
// creates the font as the system would.
std::atomic<int> attempts{0};
// The fixture does not reset the counters. A test that installs the creator sets both first, since
// the one before may have left some: 1000 failures less 12 attempts leaves 988.
std::atomic<int> failures{0};
LONG FailingCreator(HPS hps, PSTR8 name, LONG lcid, PFATTRS fat) {
    ++attempts;
    // The test and the decrement are two steps, so the count is exact only while one thread
    // creates fonts.
    if (failures > 0) {
        --failures;
        return GPI_ERROR;
    }
    return GpiCreateLogFont(hps, name, lcid, fat);
}

bool LogHas(const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const std::string& line : PaintErrorLog())
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST_F(EditorFonts, ListHoldsTheDisplaysBitmapFacesWithTheirSizes) {
    PaintTarget t(4, 4);
    // The handle is kept to the end of the test. The family pointers taken below point into this
    // list, and comparing addresses at the end proves something only while this list is alive and
    // its address cannot be reused.
    auto list = GetBitmapFontList(t.hps);
    ASSERT_TRUE(list);
    const FontFamily* vio = nullptr;
    const FontFamily* proportional = nullptr;
    for (const FontFamily& f : list->Families) {
        if (std::strcmp(f.FaceName, "System VIO") == 0) vio = &f;
        if (std::strcmp(f.FaceName, "System Proportional") == 0) proportional = &f;
        // Compares each family with the others and skips itself by address, not by name, because a
        // second family of the same name is just what must be found.
        for (const FontFamily& g : list->Families) {
            if (&f == &g) continue;
            EXPECT_STRNE(f.FaceName, g.FaceName) << "one family per face";
        }
    }
    ASSERT_TRUE(vio && proportional);
    EXPECT_EQ(vio->FixedPitch, 1);
    EXPECT_EQ(proportional->FixedPitch, 0);
    bool eleven = false;
    for (const FontSizeEntry& s : vio->Sizes) eleven = eleven || (s.PointSize == 11 && s.Match > 0);
    EXPECT_TRUE(eleven);
    // The list is cached: the same one again.
    EXPECT_EQ(GetBitmapFontList(t.hps).get(), list.get());
}

TEST_F(EditorFonts, FaceAndSizeAreFoundExactly) {
    PaintTarget t(4, 4);
    auto list = GetBitmapFontList(t.hps);
    FATTRS fat{};
    FindFaceAndSize(list.get(), "System VIO", 11, &fat);
    EXPECT_STREQ(fat.szFacename, "System VIO");
    EXPECT_GT(fat.lMatch, 0);
    // Different case, a missing size and a missing face. The lookup is case-sensitive and does not
    // take the nearest size.
    for (auto [face, size] : {std::pair{"system vio", 11}, std::pair{"System VIO", 13}, std::pair{"No Such Face", 11}}) {
        // Zeroed anew for each case, so a match left from the case before cannot pass for a
        // result.
        FATTRS none{};
        FindFaceAndSize(list.get(), face, size, &none);
        EXPECT_EQ(none.lMatch, 0) << face << " " << size;
        EXPECT_STREQ(none.szFacename, "") << face << " " << size;
    }
}

TEST_F(EditorFonts, MeasureGivesTheCellOfSystemVio11WithoutAWindow) {
    ASSERT_TRUE(MeasureFont(&w.view));
    EXPECT_EQ(w.view.FontOk, 1);
    EXPECT_EQ(w.view.CellCx, 8);
    EXPECT_EQ(w.view.CellCy, 16);
    // The descender must lie strictly inside the cell, otherwise the baseline would fall on its
    // edge or outside it.
    EXPECT_GT(w.view.Descender, 0);
    EXPECT_LT(w.view.Descender, w.view.CellCy);
}

// A font that is not in the list is an answer, not an error: the result is FONT_DEFAULT, nothing
// is logged and the user's setting stays. Only a failing creation replaces the setting, as
// AnErrorFallsBackToSystemVio11InTheSameCall shows.
TEST_F(EditorFonts, UnknownFaceOrSizeGivesTheDefaultFontAndKeepsTheSetting) {
    for (auto [face, size] : {std::pair{"Fancy Script", 11}, std::pair{"System VIO", 13}, std::pair{"System VIO", 0}}) {
        SetFont(face, size);
        PaintTarget t(4, 4);
        EXPECT_EQ(CreateBitmapFont(&w.view, t.hps, 1, face, size, 0, 850, 0), FONT_DEFAULT) << face << " " << size;
        EXPECT_TRUE(SelectEditorFont(&w.view, t.hps)) << face << " " << size;
        EXPECT_STREQ(w.settings.FontName, face);
        EXPECT_EQ(w.settings.FontSize, size);
        // Just positive, because the default font's cell is not promised here.
        EXPECT_GT(w.view.CellCx, 0);
    }
    EXPECT_TRUE(PaintErrorLog().empty());
}

TEST_F(EditorFonts, SixAttemptsBeforeAFontFails) {
    PaintTarget t(4, 4);
    SetLogFontCreator(FailingCreator);
    attempts = 0;
    // Five refusals leave the sixth attempt to succeed, and the refusals before it leave no trace
    // in the log.
    failures = 5;
    EXPECT_EQ(CreateBitmapFont(&w.view, t.hps, 1, "System VIO", 11, 0, 850, 0), FONT_MATCH);
    EXPECT_EQ(attempts, 6);
    EXPECT_TRUE(PaintErrorLog().empty());

    attempts = 0;
    // Six refusals use up every attempt. The count stays at 6, so there is no seventh, and the log
    // gets one line for the call, not one per attempt. Its i[5] is the last attempt counted from
    // 0.
    failures = 6;
    EXPECT_EQ(CreateBitmapFont(&w.view, t.hps, 1, "System VIO", 11, 0, 850, 0), GPI_ERROR);
    EXPECT_EQ(attempts, 6);
    ASSERT_EQ(PaintErrorLog().size(), 1u);
    EXPECT_EQ(PaintErrorLog()[0].rfind("CreateBitmapFont Error:   i[5]  hps[", 0), 0u) << PaintErrorLog()[0];
    EXPECT_NE(PaintErrorLog()[0].find("FacenameIn[System VIO]  FacenameOut[System VIO]  iPointSize[11]  CodePage[850]"),
              std::string::npos)
        << PaintErrorLog()[0];
}

TEST_F(EditorFonts, AnErrorFallsBackToSystemVio11InTheSameCall) {
    SetFont("Courier", 14);
    PaintTarget t(4, 4);
    SetLogFontCreator(FailingCreator);
    attempts = 0;
    failures = 6;  // every attempt of the first font
    ASSERT_TRUE(SelectEditorFont(&w.view, t.hps));
    // Six refused attempts for the first font and one for System VIO 11, which succeeds because
    // the refusals are used up.
    EXPECT_EQ(attempts, 7);
    // Unlike a font that is merely missing, a failed creation writes the fallback into the
    // settings.
    EXPECT_STREQ(w.settings.FontName, "System VIO");
    EXPECT_EQ(w.settings.FontSize, 11);
    EXPECT_EQ(w.view.CellCx, 8);
    EXPECT_EQ(w.view.CellCy, 16);
    EXPECT_TRUE(LogHas("CreateBitmapFont Error:"));
    EXPECT_TRUE(LogHas("Select font error:  hps["));
    EXPECT_TRUE(w.services.boxes.empty());
}

TEST_F(EditorFonts, AFailedFallbackShowsTheBoxAndFails) {
    SetLogFontCreator(FailingCreator);
    attempts = 0;
    // More than both fonts can use up: six attempts for the first and six for the fallback give
    // the 12 below, with one select error logged for each font but a single box.
    failures = 1000;
    EXPECT_FALSE(MeasureFont(&w.view));
    EXPECT_EQ(w.view.FontOk, 0);
    EXPECT_EQ(attempts, 12);
    ASSERT_EQ(w.services.boxes.size(), 1u);
    EXPECT_EQ(w.services.boxes[0], "Font error: Multiple font selection errors.\n\nPlease close and restart Quillpad.");
    int selectErrors = 0;
    for (const std::string& line : PaintErrorLog()) selectErrors += line.rfind("Select font error:", 0) == 0;
    EXPECT_EQ(selectErrors, 2);
}

TEST_F(EditorFonts, CodePageFromTheFilesEaUnlessForced) {
    PaintTarget t(4, 4);
    // The setting is the view's code page before the call and ea the one from the file, 0 for
    // none. Forcing beats the EA, and a usable EA beats the setting.
    struct Case {
        LONG setting;
        USHORT ea;
        LONG forced;
        LONG expected;
    } cases[] = {
        {850, 437, 0, 437},   // the file's code page
        {850, 437, 1, 850},   // the user forced the display code page
        {850, 0, 0, 850},     // no EA
        {0, 0, 0, 850},       // nothing: the process code page (850 here)
        {850, 12345, 0, 850}, // a code page the display cannot show
    };
    for (const Case& c : cases) {
        // SelectEditorFont writes its choice back into CodePage, so each case sets all three
        // inputs again. Otherwise the 437 of the first row would be the setting of the second.
        w.view.CodePage = c.setting;
        w.view.EACodePage = c.ea;
        w.view.CodePageForced = c.forced;
        EXPECT_TRUE(SelectEditorFont(&w.view, t.hps));
        EXPECT_EQ(w.view.CodePage, c.expected) << c.setting << " " << c.ea << " " << c.forced;
        EXPECT_EQ(w.view.CellCx, 8);
        EXPECT_EQ(w.view.CellCy, 16);
    }
    EXPECT_TRUE(w.services.boxes.empty());
}

// The pixels of one character drawn with the PS's current font.
std::vector<uint32_t> GlyphPixels(PaintTarget& t, BYTE c) {
    // The baseline stands four rows up to leave room for what hangs below it. Results compare only
    // between targets drawn at this same place.
    POINTL at{0, 4};
    char s[1] = {char(c)};
    GpiSetColor(t.hps, CLR_BLACK);
    GpiSetBackColor(t.hps, CLR_WHITE);
    GpiCharStringAt(t.hps, &at, 1, s);
    std::vector<uint32_t> pixels;
    // One cell of System VIO 11, 8 by 16, so the target must be at least that large.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) pixels.push_back(t.Pel(x, y));
    return pixels;
}

TEST_F(EditorFonts, FileInCodePage437UnderSetting850ShowsItsOwnGlyphs) {
    PaintTarget t(16, 20);
    w.view.CodePage = 850;
    w.view.EACodePage = 437;
    ASSERT_TRUE(SelectEditorFont(&w.view, t.hps));
    ASSERT_EQ(w.view.CodePage, 437);
    std::vector<uint32_t> shown = GlyphPixels(t, 0x9B);  // a cent sign in 437, o-slash in 850

    PaintTarget ref(16, 20);
    // Overpaint fills the background of the character box, so the second glyph drawn on this
    // target replaces the first instead of lying over it.
    GpiSetBackMix(ref.hps, BM_OVERPAINT);
    ASSERT_EQ(CreateNamedFont(ref.hps, 1, "System VIO", 11, 0, 437), FONT_MATCH);
    GpiSetCharSet(ref.hps, 1);
    EXPECT_EQ(shown, GlyphPixels(ref, 0x9B));
    ASSERT_EQ(CreateNamedFont(ref.hps, 1, "System VIO", 11, 0, 850), FONT_MATCH);
    GpiSetCharSet(ref.hps, 1);
    // The same byte must look different in 850, otherwise the match above would prove nothing
    // about the code page.
    EXPECT_NE(shown, GlyphPixels(ref, 0x9B));
}

TEST_F(EditorFonts, ListAndFontsServeSeveralThreadsWhileTheListIsRebuilt) {
    SetFont("No Such Face", 11);
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    auto painter = [&] {
        // Each thread has its own PS and view, so what they share is the cached list and the
        // settings.
        PaintTarget t(4, 4);
        TextView view;
        view.CodePage = 850;
        for (int i = 0; i < 200; ++i) {
            if (!SelectEditorFont(&view, t.hps) || view.CellCx <= 0) ++failed;
            // The handle must keep this list usable while the dropper throws the cached one away.
            auto list = GetBitmapFontList(t.hps);
            if (!list || list->Families.empty()) ++failed;
            FATTRS fat{};
            FindFaceAndSize(list.get(), "System VIO", 11, &fat);
        }
    };
    std::thread dropper([&] {
        while (!stop) DropBitmapFontList();
    });
    std::thread a(painter), b(painter);
    a.join();
    b.join();
    // Set only after both painters have ended, so the list is being dropped during their whole
    // run. The dropper would never end without it.
    stop = true;
    dropper.join();
    EXPECT_EQ(failed, 0);
}

}  // namespace
