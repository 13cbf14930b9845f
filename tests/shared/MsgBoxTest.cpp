// MsgBox as the real message dialog 4530: styles, buttons, defaults, icons
// and answers; the lines from the program's message table; MemErrorBox.
#include "tests/shared/Blocks.h"
#include "shared/MsgBox.h"
#include "tarncore/AppHeap.h"
#include <gtest/gtest.h>

using twtest::TestBlocks;

namespace {
// Opens real message dialogs and compares their lines, buttons, default, icon and return value
// with what the ids, style and middle line call for. MsgBox blocks until it is answered, so Box
// runs it through Call while the fixture presses the buttons queued with Answer and records what
// it saw in boxes. Answers are queued before the box they are meant for, and Last reads the newest
// record afterwards.
struct BoxFixture : ::testing::Test {
    TestBlocks b;
    void SetUp() override {
        b.app->hmodMsg = 0;  // the test program's message table
        b.Init();
    }
    twtest::SeenBox Last() { return b.boxes.back(); }
    USHORT Box(USHORT id1, const char* line2, USHORT id3, USHORT style, BOOL alarm = FALSE) {
        return b.Call([=] { return MsgBox(id1, line2, id3, style, alarm); });
    }
};
// Joins the button texts in order, with a space after each one, including the last, so the
// expected strings end in a space too.
std::string Texts(const twtest::SeenBox& v) {
    std::string out;
    for (auto& btn : v.buttons) out += btn + " ";
    return out;
}
}  // namespace

TEST_F(BoxFixture, EditorsCallShowsOnlyTheMiddleLineAndOk) {
    EXPECT_EQ(Box(8002, "text", 8002, 16, TRUE), 1);
    auto v = Last();
    EXPECT_TRUE(v.dialog);
    EXPECT_EQ(v.title, "Interactive Message");
    EXPECT_EQ(v.line1, "");
    EXPECT_EQ(v.line2, "text");
    EXPECT_EQ(v.line3, "");
    EXPECT_EQ(Texts(v), "~Ok ");
    EXPECT_EQ(v.icon, SPTR_ICONINFORMATION);
    EXPECT_EQ(b.app->szMsgLine2[0], 0);  // emptied after the box
}

TEST_F(BoxFixture, StylesGiveTheirButtonsDefaultsAndIcons) {
    struct Case { USHORT style; const char* line2; std::string buttons; std::string def; LONG icon; };
    Case cases[] = {
        {20, "x", "~Yes ~No ", "~No", SPTR_ICONQUESTION},
        {20, "in this directory", "Continue ~Cancel ", "~Cancel", SPTR_ICONQUESTION},
        {21, "x", "~Yes ~No ~Cancel ", "", SPTR_ICONQUESTION},
        {33, "x", "~Ok ~Cancel ", "~Cancel", SPTR_ICONWARNING},
        {39, "x", "Enter ", "Enter", SPTR_ICONWARNING},
        {39, "Delete all files in this directory", "~Cancel ", "~Cancel", SPTR_ICONWARNING},
        {71, "x", "Enter ", "Enter", SPTR_ICONERROR},
    };
    // The style alone doesn't settle the buttons. With "in this directory" in the middle line,
    // style 20 offers Continue and Cancel instead of Yes and No, and style 39 shows "~Cancel"
    // instead of "Enter".
    for (const Case& c : cases) {
        // Esc works whatever buttons a style offers, so one answer serves the whole table.
        b.Answer({"Esc"});
        Box(8002, c.line2, 8002, c.style);
        auto v = Last();
        EXPECT_EQ(Texts(v), c.buttons) << c.style;
        EXPECT_EQ(v.defaultButton, c.def) << c.style;
        EXPECT_EQ(v.icon, c.icon) << c.style;
    }
}

TEST_F(BoxFixture, AllocationErrorOffersContinueAndClose) {
    b.Answer({"Continue", "~Close"});
    // Continue and Close return 6 and 7, the same numbers as Yes and No, so callers of style 20
    // can test for one pair.
    EXPECT_EQ(Box(8014, "Allocation error in X module", 8832, 20, TRUE), 6);
    EXPECT_EQ(Texts(Last()), "Continue ~Close ");
    EXPECT_EQ(Last().line1, "Memory allocation error!");
    EXPECT_EQ(Last().line3, "Program operation impaired and questionable.");
    // The middle line differs here and "~Close" still works, so the changed buttons don't depend
    // on that text.
    EXPECT_EQ(Box(8014, "again", 8832, 20, TRUE), 7);
}

TEST_F(BoxFixture, EnterOnOkCancelTakesTheDefaultCancel) {
    EXPECT_EQ(Box(8002, "sure?", 8002, 33), 2);
    b.Answer({"Esc"});
    EXPECT_EQ(Box(8002, "sure?", 8002, 33), 2);
}

TEST_F(BoxFixture, StyleTwentyAnswersYesAndNoByTheirButtons) {
    b.Answer({"~Yes"});
    EXPECT_EQ(Box(8002, "Replace it?", 8002, 20), 6);
    b.Answer({"~No"});
    EXPECT_EQ(Box(8002, "Replace it?", 8002, 20), 7);
    b.Answer({"~Cancel"});
    EXPECT_EQ(Box(8002, "Delete all files in this directory", 8002, 39), 1);  // "~Cancel" there is the Ok button
}

TEST_F(BoxFixture, UnknownStyleHasNoButtonKeepsTheIconAndEscEndsIt) {
    // Leaves the error icon behind on purpose. Style 99 sets none of its own, and the next box
    // must still show this one.
    Box(8002, "a", 8002, 71);
    b.Answer({"Esc"});
    EXPECT_EQ(Box(8002, "b", 8002, 99), 2);
    EXPECT_TRUE(Last().buttons.empty());
    EXPECT_EQ(Last().icon, SPTR_ICONERROR);
}

TEST_F(BoxFixture, MissingMessageWarnsAndLeavesTheLineEmpty) {
    Box(4242, "middle", 8002, 16);
    ASSERT_EQ(b.boxes.size(), 2u);
    EXPECT_EQ(b.boxes[0].title, "Message Error");
    EXPECT_FALSE(b.boxes[0].dialog);
    EXPECT_EQ(b.boxes[1].line1, "");
    EXPECT_EQ(b.boxes[1].line2, "middle");
}

TEST_F(BoxFixture, CallersThirdLineIsShown) {
    tw::CopyText(b.app->szMsgLine3, "CreateGEAList");
    Box(8002, "Memory allocation error!", 8002, 39, TRUE);
    EXPECT_EQ(Last().line3, "CreateGEAList");
}

TEST_F(BoxFixture, TheDialogRecordsItselfWhileUpAndCentresOnTheMainFrame) {
    b.app->ulDlgPlacement = 1;
    HWND seen = 0;
    SWP box{};
    // A separate thread holds the blocking call. Run is used in place of Call because this test
    // measures the open box and then presses Enter itself.
    std::thread asker([&] { b.caller.Run([] { return MsgBox(8002, "where?", 8002, 16, FALSE); }); });
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return (seen = twtest::BoxUp()) != 0; }));
    // The box may exist before it has been moved into place, so its position is read only once the
    // windows are idle.
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(b.wnd->hwndMsgBox, seen);
    box = os2::pmtest::WindowPos(seen);
    SWP main = os2::pmtest::WindowPos(b.frame);
    EXPECT_NEAR(box.x + box.cx / 2, main.x + main.cx / 2, 2);
    // Window coordinates grow upwards here, so subtracting moves the box down. The tolerance of 2
    // takes up the rounding of the halves.
    EXPECT_NEAR(box.y + box.cy / 2, main.y + main.cy / 2 - box.cy / 2, 2);  // shifted down by half its height
    os2::pmtest::PressKey(VK_ENTER);
    // The call must have returned before hwndMsgBox can be expected to be 0 again.
    asker.join();
    EXPECT_EQ(b.wnd->hwndMsgBox, 0u);
}

TEST_F(BoxFixture, MemErrorBoxClosesOnClose) {
    b.Answer({"~Close"});
    // Returns 1 for Close and 0 for Continue, not MsgBox's own 7 and 6. The module name passed in
    // is built into the middle line.
    EXPECT_EQ(b.Call([] { return MemErrorBox(8015, "CopyThread"); }), 1);
    EXPECT_EQ(Last().line1, "Memory deallocation error!");
    EXPECT_EQ(Last().line2, "Deallocation error in CopyThread module");
    b.Answer({"Continue"});
    EXPECT_EQ(b.Call([] { return MemErrorBox(8014, "CountDirs"); }), 0);
}
