// MsgBox styles, buttons, icons and answers; the lines from the message
// table; MemErrorBox.
#include "Blocks.h"
#include "MsgBox.h"
#include "tarncore/AppHeap.h"
#include <gtest/gtest.h>

using twtest::TestBlocks;

namespace {
struct BoxFixture : ::testing::Test {
    TestBlocks b;
    void SetUp() override {
        b.app->hmodMsg = 9;
        b.Init();
        b.ui.RegisterMessage(9, 8014, "Memory allocation error!");
        b.ui.RegisterMessage(9, 8015, "Memory deallocation error!");
        b.ui.RegisterMessage(9, 8832, "Program operation impaired and questionable.");
    }
    tw::MsgBoxView Last() { return b.ui.Boxes().back().view; }
};
std::string Texts(const tw::MsgBoxView& v) {
    std::string out;
    for (auto& btn : v.buttons) out += std::to_string(btn.id) + ":" + btn.text + " ";
    return out;
}
}  // namespace

TEST_F(BoxFixture, EditorsCallShowsOnlyTheMiddleLineAndOk) {
    EXPECT_EQ(MsgBox(8002, "text", 8002, 16, TRUE), 1);
    auto v = Last();
    EXPECT_EQ(v.line1, "");
    EXPECT_EQ(v.line2, "text");
    EXPECT_EQ(v.line3, "");
    EXPECT_EQ(Texts(v), "1:~Ok ");
    EXPECT_EQ(v.icon, tw::kIconInformation);
    EXPECT_EQ(b.ui.Alarms(), 1);
    EXPECT_EQ(b.app->szMsgLine2[0], 0);  // emptied after the box
}

TEST_F(BoxFixture, StylesGiveTheirButtonsDefaultsAndIcons) {
    struct Case { USHORT style; const char* line2; std::string buttons; USHORT def; int icon; };
    Case cases[] = {
        {20, "x", "6:~Yes 7:~No ", 7, tw::kIconQuestion},
        {20, "in this directory", "6:Continue 7:~Cancel ", 7, tw::kIconQuestion},
        {21, "x", "6:~Yes 7:~No 2:~Cancel ", 0, tw::kIconQuestion},
        {33, "x", "1:~Ok 2:~Cancel ", 2, tw::kIconWarning},
        {39, "x", "1:Enter ", 1, tw::kIconWarning},
        {39, "Delete all files in this directory", "1:~Cancel ", 1, tw::kIconWarning},
        {71, "x", "1:Enter ", 1, tw::kIconError},
    };
    for (const Case& c : cases) {
        MsgBox(8002, c.line2, 8002, c.style, FALSE);
        auto v = Last();
        EXPECT_EQ(Texts(v), c.buttons) << c.style;
        EXPECT_EQ(v.defaultButton, c.def) << c.style;
        EXPECT_EQ(v.icon, c.icon) << c.style;
    }
}

TEST_F(BoxFixture, AllocationErrorOffersContinueAndClose) {
    b.ui.ScriptAnswers({6, 7});
    EXPECT_EQ(MsgBox(8014, "Allocation error in X module", 8832, 20, TRUE), 6);
    EXPECT_EQ(Texts(Last()), "6:Continue 7:~Close ");
    EXPECT_EQ(Last().line1, "Memory allocation error!");
    EXPECT_EQ(Last().line3, "Program operation impaired and questionable.");
    EXPECT_EQ(MsgBox(8014, "again", 8832, 20, TRUE), 7);
}

TEST_F(BoxFixture, EnterOnOkCancelTakesTheDefaultCancel) {
    EXPECT_EQ(MsgBox(8002, "sure?", 8002, 33, FALSE), 2);
}

TEST_F(BoxFixture, UnknownStyleHasNoButtonKeepsTheIconAndEscEndsIt) {
    MsgBox(8002, "a", 8002, 71, FALSE);
    EXPECT_EQ(MsgBox(8002, "b", 8002, 99, FALSE), 2);
    EXPECT_TRUE(Last().buttons.empty());
    EXPECT_EQ(Last().icon, tw::kIconError);
}

TEST_F(BoxFixture, MissingMessageWarnsAndLeavesTheLineEmpty) {
    MsgBox(4242, "middle", 8002, 16, FALSE);
    auto boxes = b.ui.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Message Error");
    EXPECT_EQ(boxes[1].view.line1, "");
    EXPECT_EQ(boxes[1].view.line2, "middle");
}

TEST_F(BoxFixture, CallersThirdLineIsShown) {
    tw::CopyText(b.app->szMsgLine3, "CreateGEAList");
    MsgBox(8002, "Memory allocation error!", 8002, 39, TRUE);
    EXPECT_EQ(Last().line3, "CreateGEAList");
}

TEST_F(BoxFixture, MemErrorBoxClosesOnClose) {
    b.ui.ScriptAnswers({7});
    EXPECT_EQ(MemErrorBox(8015, "CopyThread"), 1);
    EXPECT_EQ(Last().line1, "Memory deallocation error!");
    EXPECT_EQ(Last().line2, "Deallocation error in CopyThread module");
    b.ui.ScriptAnswers({6});
    EXPECT_EQ(MemErrorBox(8014, "CountDirs"), 0);  // Continue
}
