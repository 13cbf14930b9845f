// The questions of the translation and of the reflow, shown as real message
// boxes from the worker threads that ask them and answered by clicks.
#include <gtest/gtest.h>
#include <atomic>
#include "editor/engine/convert/Conversions.h"
#include "editor/engine/EditorQuestions.h"
#include "tests/editor/engine/EngineFixture.h"
#include "os2/pm/testkit/PmTestKit.h"
#include "editor/engine/format/Reflow.h"
#include "editor/engine/save/WorkerThread.h"

namespace {

using namespace os2::pmtest;

// Asks with the window system's message box on the asking thread.
class BoxQuestions final : public EditorQuestions {
public:
    BoxQuestions() { SetEditorQuestions(this); }
    ~BoxQuestions() override { SetEditorQuestions(nullptr); }
    std::atomic<TID> askedOn{0};

    LONG MessageDialog(LONG, LONG, const std::string& title, const std::string& text, LONG buttons) override {
        Note();
        ULONG style = buttons == kButtonsYesNoCancel ? MB_YESNOCANCEL : buttons == kButtonsYesNo ? MB_YESNO : MB_OK;
        ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), title.c_str(), 4000, style | MB_MOVEABLE);
        return answer == MBID_YES ? kAnswerYes : answer == MBID_NO ? kAnswerNo : answer == MBID_OK ? kAnswerOk : kAnswerCancel;
    }
    LONG QuestionBox(const std::string& title, const std::string& text) override {
        Note();
        ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), title.c_str(), 4000,
                                     MB_OKCANCEL | MB_ICONQUESTION | MB_MOVEABLE);
        return answer == MBID_OK ? kAnswerOk : kAnswerCancel;
    }
    bool SortDialog(LONG, LONG, SortChoice*) override { return false; }
    bool TranslateDialog(LONG, LONG, TranslateChoice*) override { return false; }
    BOOL SaveAs(LONG, LONG) override { return 0; }
    bool CtrlDown() override { return false; }

private:
    void Note() {
        PTIB tib = nullptr;
        PPIB pib = nullptr;
        DosGetInfoBlocks(&tib, &pib);
        askedOn = tib ? tib->tib_ptib2->tib2_ultid : 0;
    }
};

// The frame of the open message box with that title, 0 while there is none.
HWND BoxTitled(PmThread& pm, const std::string& title) {
    return pm.Run([&] {
        HWND found = 0;
        HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
        while (HWND h = WinGetNextWindow(e))
            if (WinIsWindowVisible(h) && WindowText(h) == title) found = h;
        WinEndEnumWindows(e);
        return found;
    });
}

// Clicks the button of the box whose text is the label.
bool ClickButton(PmThread& pm, HWND frame, const std::string& label) {
    HWND button = pm.Run([&] {
        HWND client = WinWindowFromID(frame, FID_CLIENT);
        for (ULONG id = 0x100; id < 0x110; ++id)
            if (HWND b = WinWindowFromID(client, id); b && WindowText(b) == label) return b;
        return HWND(0);
    });
    if (!button) return false;
    SWP swp = WindowPos(button);
    ClickWindow(button, swp.cx / 2, swp.cy / 2);
    return true;
}

TEST(QuestionsOnScreen, TheTranslationAsksFromItsThreadAndTakesTheClickedAnswer) {
    PmThread pm;
    BoxQuestions questions;
    EngineWorld w;
    w.Load("abc\x9B" "def");   // o with stroke: CP437 has none
    qp::TranslateRequest request{0, 0, 850, 437};
    ASSERT_TRUE(qp::StartTranslateCodepageThread(request));
    HWND box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = BoxTitled(pm, "Translate codepage")) != 0; }));
    // The byte is marked while the question is open, and drawing is on.
    EXPECT_TRUE(HasBlock(&w.cursor));
    EXPECT_EQ(w.view.Drawing.load(), 1);
    // Asked on the worker, not on the thread of the windows.
    TID pmThread = pm.Run([] {
        PTIB tib = nullptr;
        PPIB pib = nullptr;
        DosGetInfoBlocks(&tib, &pib);
        return tib->tib_ptib2->tib2_ultid;
    });
    EXPECT_NE(questions.askedOn.load(), 0u);
    EXPECT_NE(questions.askedOn.load(), pmThread);
    ASSERT_TRUE(ClickButton(pm, box, "~Yes"));
    ASSERT_TRUE(qp::WaitForWorkers(60000));
    EXPECT_EQ(w.Text(), "abc\xFF" "def");
    EXPECT_EQ(BoxTitled(pm, "Translate codepage"), HWND(0));
}

TEST(QuestionsOnScreen, TheLongParagraphQuestionIsAskedOnceAndCancelStopsTheReflow) {
    PmThread pm;
    BoxQuestions questions;
    EngineWorld w;
    w.buf()->WrapColumn = 78;
    std::string lines;
    for (int i = 0; i < 40000; ++i) lines += "w\r\n";
    w.Load(lines);
    ASSERT_TRUE(qp::StartReflowThread(&w.cursor));
    HWND box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = BoxTitled(pm, "Reflow question")) != 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(w.cursor.Busy.load(), 1);
    ASSERT_TRUE(ClickButton(pm, box, "Cancel"));
    ASSERT_TRUE(qp::WaitForWorkers(60000));
    EXPECT_EQ(w.cursor.Busy.load(), 0);
    std::string text = w.Text();
    EXPECT_EQ(std::count(text.begin(), text.end(), 'w'), 40000);
    // Stopped part of the way: the end of the paragraph is still one w a line.
    EXPECT_EQ(text.substr(text.size() - 9), "w\r\nw\r\nw\r\n");
    EXPECT_LT(text.size(), lines.size());
}

} // namespace
