// The view wrap of read-only CR LF buffers: soft breaks at word bounds,
// the limit, and the unwrap back to the very bytes.
#include "editor/engine/BusyState.h"
#include "tests/editor/engine/EngineFixture.h"
#include "editor/records/Main.h"
#include "tests/editor/engine/ScriptedQuestions.h"
#include "editor/engine/format/ViewWrap.h"
#include "editor/engine/save/WorkerThread.h"

namespace {

// The wrap follows the view's width, not the buffer's WrapColumn: the tests change Cols and get
// other pieces while WrapColumn stays at 78.
struct WrapWorld : EngineWorld {
    ScriptedQuestions questions;
    WrapWorld() {
        setenv("TW_DISPLAY", "headless", 1);
        buffer->WrapColumn = 78;
        view.Cols = 21;   // pieces of 20 columns
    }
    void LoadReadOnly(const std::string& text) {
        buffer->ReadOnly = 1;
        Load(text);
    }
    // False means that the start was refused, that the worker did not end in time, or that the
    // buffer still counts as wrapping. The text may be compared only after true, as the worker
    // changes it until then.
    bool Wrap() {
        if (!qp::StartLineWrap(&view, 0)) return false;
        return qp::WaitForWorkers(60000) && buffer->Wrapping == 0;
    }
};

// Splits at LF; the soft breaks are the lone LFs.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            std::string piece = text.substr(from, i - from);
            // The CR belongs to a real line end and takes no column, so it is dropped before a
            // piece is measured.
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
            out.push_back(piece);
            from = i + 1;
        }
    }
    return out;
}

TEST(ViewWrap, BreaksLongLinesAtWordsAndUnwrapsToTheSameBytes) {
    WrapWorld w;
    std::string text =
        "short line\r\n"
        "the quick brown fox jumps over the lazy dog and runs away\r\n"
        "averyveryverylongwordthatfillsmorethanonepiece end\r\n"
        "\ttabs\tcount\tto\ttheir\tstops\r\n"
        "last line without end that is long enough to wrap";
    w.LoadReadOnly(text);
    // Offset 30 is the x of fox, 18 bytes into the second line. Soft breaks shift offsets, so the
    // test remembers the byte and not the position.
    GoToOffset(&w.cursor, 30, 0, 1);
    BYTE at = GetCharAt(&w.cursor, 30);
    ASSERT_TRUE(w.Wrap());
    std::string wrapped = w.Text();
    EXPECT_GT(w.buf()->Lines, 6);
    EXPECT_EQ(w.buf()->Wrapped, 1);
    for (const std::string& piece : Pieces(wrapped)) {
        LONG column = 1;
        // The column is the next free one, counted from 1, and a tab moves it to the next stop of
        // 8: from 1 to 9, from 6 also to 9. The width used is therefore one less.
        for (char c : piece) column = c == '\t' ? ((column - 1) / 8 + 1) * 8 + 1 : column + 1;
        EXPECT_LE(column - 1, 20) << piece;
    }
    // The blank at a break stays at the end of its piece, which makes "the quick brown fox "
    // exactly 20 columns. Unwrapping then has only the lone LFs to remove.
    EXPECT_NE(wrapped.find("the quick brown fox \njumps over the lazy \ndog and runs away\r\n"), std::string::npos)
        << wrapped;
    EXPECT_NE(wrapped.find("averyveryverylongwor\ndthatfillsmorethanon\nepiece end"), std::string::npos) << wrapped;
    // The cursor stays on its byte.
    EXPECT_EQ(GetCharAt(&w.cursor, w.cursor.CursorOffset), at);
    qp::UnwrapLines(&w.cursor, w.buf()->Lines);
    EXPECT_EQ(w.Text(), text);
    EXPECT_EQ(GetCharAt(&w.cursor, w.cursor.CursorOffset), at);
    w.CheckChain();
    // Wrapping again after a narrower window gives the same pieces as a
    // first wrap at that width.
    w.view.Cols = 31;
    ASSERT_TRUE(w.Wrap());
    std::string again = w.Text();
    w.LoadReadOnly(text);
    ASSERT_TRUE(w.Wrap());
    EXPECT_EQ(again, w.Text());
}

TEST(ViewWrap, TextsTooLongForTheWidthAreRefused) {
    WrapWorld w;
    w.buf()->ViewWrap = w.buf()->WndWrap = 1;
    OptionsOf(&w.window).ViewWrap = 1;
    std::string text(70000, 'x');
    // Puts a CR LF at the end of each stretch of about 100 bytes, so the text has normal line ends
    // and is refused for its size at this width, not for its form.
    for (size_t i = 100; i < text.size(); i += 100) text[i] = '\n', text[i - 1] = '\r';
    w.LoadReadOnly(text);
    w.view.Cols = 2;
    EXPECT_FALSE(qp::StartLineWrap(&w.view, 0));
    EXPECT_EQ(w.questions.Count("Line wrap limit: \n\nLine wrap limit exceeded.\n\nLimit is FileSize/WrapColumn < 32768"),
              1u);
    // A refusal also switches the wrap off in the buffer and in the window's options, so they do
    // not claim a wrap that the text lacks.
    EXPECT_EQ(w.buf()->ViewWrap, 0);
    EXPECT_EQ(w.buf()->WndWrap, 0);
    EXPECT_EQ(OptionsOf(&w.window).ViewWrap, 0);
    EXPECT_EQ(w.Text(), text);
    // While the start-up loads several windows nothing is shown.
    Main editor;
    editor.LoadingWindows = 1;
    SetMainObject(&editor);
    EXPECT_FALSE(qp::StartLineWrap(&w.view, 0));
    // The object is a local one, so the pointer to it is taken back before the test goes on.
    SetMainObject(nullptr);
    EXPECT_EQ(w.questions.Count("Line wrap limit"), 1u);
    w.view.Cols = 80;
    EXPECT_TRUE(w.Wrap());
}

TEST(ViewWrap, AWrapStopsWhenAskedAndTheWindowIsBusyMeanwhile) {
    WrapWorld w;
    std::string line(2000, 'y');
    // A blank at each eighth byte gives words of seven letters. The 300 lines make 600600 bytes,
    // about 30000 pieces of 20 columns, which is still below the limit of 32768.
    for (size_t i = 7; i < line.size(); i += 8) line[i] = ' ';
    std::string text;
    for (int i = 0; i < 300; ++i) text += line + "\r\n";
    w.LoadReadOnly(text);
    ASSERT_TRUE(qp::StartLineWrap(&w.view, 0));
    // The worker may already be done at this point, so an idle window is accepted if the wrap has
    // ended.
    EXPECT_TRUE(IsWindowBusy(&w.cursor) || w.buf()->Wrapping == 0);
    EXPECT_TRUE(qp::StopLineWrap(w.buf(), 0, 60000));
    ASSERT_TRUE(qp::WaitForWorkers(60000));
    EXPECT_EQ(w.buf()->Wrapping.load(), 0);
    // How many soft breaks were set before the stop is not known; the unwrap must give the
    // original bytes from any such state.
    qp::UnwrapLines(&w.cursor, w.buf()->Lines);
    EXPECT_EQ(w.Text(), text);
}

} // namespace
