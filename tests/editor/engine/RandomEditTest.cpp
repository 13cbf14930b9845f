// Thousands of random edits against a plain string model; every undo step
// must bring back the exact earlier text, and redo must replay it.
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include "tests/editor/engine/EngineFixture.h"

namespace {

// Random edits run against an independent check. In the model runs a std::string receives the same
// change as the engine, the two texts are compared, and each new text goes into a history that
// undo then walks backwards and redo forwards. In the key runs the line feeds are recounted after
// every key to check the cursor's fields, and the text is compared with the starting text after
// everything has been undone. Choices come from a seeded generator, so a failing step number can
// be reached again with the same seed.
std::string Snapshot(EngineWorld& w) {
    std::string s(static_cast<size_t>(w.buf()->TextLen), '\0');
    CopyTextOut(w.buf(), 0, w.buf()->TextLen, s.data());
    return s;
}

// The draw covers twelve characters: the written \0 is one of them and the terminator the compiler
// adds is left out. CR and LF are drawn separately, so lone CRs, lone LFs and CR LF pairs all turn
// up, and LF is twice as likely as the others.
std::string RandomBytes(std::mt19937& rng, size_t n) {
    static const char alphabet[] = "abc \t\r\n\nxyz\0";
    std::string s(n, ' ');
    for (char& c : s) c = alphabet[rng() % (sizeof alphabet - 1)];
    return s;
}

// One random change (sometimes a group of changes); returns false when it
// changed nothing.
bool RandomChange(EngineWorld& w, std::mt19937& rng, std::string& model) {
    auto len = [&] { return static_cast<LONG>(model.size()); };
    // Mixes lengths inside one block, lengths that cross a block border, and exactly 8192, the
    // size of a full block.
    auto pickLength = [&] {
        switch (rng() % 4) {
            case 0: return static_cast<LONG>(1 + rng() % 3);
            case 1: return static_cast<LONG>(1 + rng() % 200);
            case 2: return static_cast<LONG>(1 + rng() % 9000);
            default: return static_cast<LONG>(8192);
        }
    };
    // The + 1 allows the end of the text as an offset and avoids a division by zero when the model
    // is empty.
    LONG off = static_cast<LONG>(rng() % (model.size() + 1));
    switch (rng() % 3) {
        case 0: {
            std::string s = RandomBytes(rng, static_cast<size_t>(pickLength()));
            EXPECT_TRUE(InsertText(&w.cursor, off, s.data(), static_cast<LONG>(s.size()), 1, 0));
            model.insert(static_cast<size_t>(off), s);
            return true;
        }
        case 1: {
            // DeleteText refuses the end of the text. Returning false keeps this non-change out of
            // the history.
            if (off >= len()) return false;
            LONG n = std::min(pickLength(), len() - off);
            EXPECT_TRUE(DeleteText(&w.cursor, off, n, 1, 0));
            model.erase(static_cast<size_t>(off), static_cast<size_t>(n));
            return true;
        }
        default: {
            LONG n = std::min(pickLength(), len() - off);
            // Either part can be empty: n is 0 at the end of the text, and a length of 300 gives
            // an empty s. The fixed 8192 gives 92 bytes.
            std::string s = RandomBytes(rng, static_cast<size_t>(pickLength() % 300));
            if (n == 0 && s.empty()) return false;
            // ReplaceRange by itself leaves two undo steps, a deletion and an insertion. The group
            // joins them, so that one UndoStep matches one history entry.
            BeginUndoGroup(w.buf());
            EXPECT_TRUE(ReplaceRange(&w.cursor, off, n, s.data(), static_cast<LONG>(s.size()), 1));
            EndUndoGroup(w.buf());
            model.replace(static_cast<size_t>(off), static_cast<size_t>(n), s);
            return true;
        }
    }
}

void RunModel(unsigned seed, LONG undoKb, int steps, bool ringKeepsAll) {
    EngineWorld w;
    Settings().UndoMaxSize = undoKb;
    std::mt19937 rng(seed);
    std::string model = RandomBytes(rng, 20000);
    w.Load(model);
    std::vector<std::string> history{model};
    for (int i = 0; i < steps; ++i) {
        if (!RandomChange(w, rng, model)) continue;
        ASSERT_EQ(Snapshot(w), model) << "step " << i;
        w.CheckChain();
        // A fatal assertion inside CheckChain ends only that helper, so the loop has to look for
        // it and stop.
        if (::testing::Test::HasFatalFailure()) return;
        // One entry per effective change: undo relies on entry i being the text after i changes,
        // with entry 0 the loaded text.
        history.push_back(model);
    }
    // Undo: each step must land exactly on an earlier state, in order.
    size_t at = history.size() - 1;
    int undos = 0;
    while (UndoStep(w.buf())) {
        // More undo steps than changes would make the unsigned index wrap below zero.
        ASSERT_GT(at, 0u);
        --at;
        ASSERT_EQ(Snapshot(w), history[at]) << "undo " << undos;
        w.CheckChain();
        if (::testing::Test::HasFatalFailure()) return;
        ++undos;
    }
    // With a large ring undo must get back to the loaded text and an unmodified buffer. With a
    // small one it must stop at a later, still exact state.
    if (ringKeepsAll) {
        EXPECT_EQ(at, 0u);
        EXPECT_EQ(w.buf()->Modified, 0);
    } else {
        EXPECT_GT(at, 0u) << "the small ring was expected to drop records";
        EXPECT_EQ(w.buf()->Modified, 1) << "records were dropped: the text is not the file";
    }
    // Redo replays every undone step.
    for (int i = 0; i < undos; ++i) {
        // The result of RedoStep is not looked at; the comparison with the next history entry
        // shows whether it worked.
        RedoStep(w.buf());
        ++at;
        ASSERT_EQ(Snapshot(w), history[at]) << "redo " << i;
    }
    EXPECT_FALSE(CanRedo(w.buf()));
}

TEST(RandomEdits, UndoRestoresEveryStateWithALargeRing) { RunModel(1234, 8192, 2500, true); }

TEST(RandomEdits, UndoStopsCleanlyWhenTheRingDropsRecords) { RunModel(99, 16, 1500, false); }

TEST(RandomEdits, SeveralSeedsWithASmallRing) {
    for (unsigned seed : {1u, 2u, 3u}) {
        RunModel(seed, 40, 400, false);
        if (HasFatalFailure()) return;
    }
}

} // namespace

#include "editor/engine/TextOperations.h"

namespace {

// The cursor's derived fields agree with the text: its line is the line
// feeds before it plus one, its line start the start of that line, and the
// top of the window a line start with the right line number.
void CheckCursor(EngineWorld& w, const std::string& text, int step) {
    const EditCursor& c = w.cursor;
    // The range is checked first because the iterator arithmetic below needs an offset inside the
    // text.
    ASSERT_GE(c.CursorOffset, 0) << step;
    ASSERT_LE(c.CursorOffset, static_cast<LONG>(text.size())) << step;
    LONG lfs = static_cast<LONG>(std::count(text.begin(), text.begin() + c.CursorOffset, '\n'));
    ASSERT_EQ(c.CursorLine, lfs + 1) << "step " << step;
    // The search starts one byte before the cursor, so a line feed under the cursor does not
    // count. In "ab\ncd" offset 2 gives line start 0 and offset 3 gives 3. Offset 0 is handled
    // apart, since offset - 1 would turn into a search from the end.
    size_t ls = c.CursorOffset == 0 ? std::string::npos : text.rfind('\n', static_cast<size_t>(c.CursorOffset - 1));
    ASSERT_EQ(c.LineStart, ls == std::string::npos ? 0 : static_cast<LONG>(ls) + 1) << "step " << step;
    // Fails when the cursor stands on the LF of a CR LF pair and its column is the plain byte
    // distance plus one: offset 3 and column 4 in "ab\r\n".
    ASSERT_FALSE(c.CursorOffset > 0 && c.CursorOffset < static_cast<LONG>(text.size()) &&
                 text[static_cast<size_t>(c.CursorOffset)] == '\n' &&
                 text[static_cast<size_t>(c.CursorOffset - 1)] == '\r' && c.CursorColumn > 1 &&
                 c.CursorOffset - c.LineStart + 1 == c.CursorColumn)
        << "between CR and LF at step " << step;
    LONG topLfs = static_cast<LONG>(std::count(text.begin(), text.begin() + c.TopOffset, '\n'));
    ASSERT_EQ(c.TopLine, topLfs + 1) << "step " << step;
    ASSERT_TRUE(c.TopOffset == 0 || text[static_cast<size_t>(c.TopOffset - 1)] == '\n') << "step " << step;
}

void RunKeys(unsigned seed, BYTE lineEndMode, LONG insertMode) {
    EngineWorld w;
    Settings().UndoMaxSize = 8192;
    Settings().LineEndMode = lineEndMode;
    OptionsOf(&w.window).InsertMode = insertMode;
    std::mt19937 rng(seed);
    std::string start;
    for (int i = 0; i < 300; ++i) start += std::string(rng() % 30, 'w') + (rng() % 2 ? "\r\n" : "\t x\n");
    w.Load(start);
    auto text = [&] { return Snapshot(w); };
    const std::string chunk = "refill\r\n\tline two\nthree  \r\n";
    for (int step = 0; step < 6000; ++step) {
        // Seven of the sixteen actions below edit and five of those delete, so the text would run
        // out. The refill adds 27 bytes in front of which the cursor stays.
        if (w.buf()->TextLen < 2000) {
            InsertText(&w.cursor, w.cursor.CursorOffset, chunk.data(), static_cast<LONG>(chunk.size()),
                       w.cursor.CursorLine, 0);
            FindLineStart(&w.cursor);
            OffsetToColumn(&w.cursor, 1);
        }
        switch (rng() % 16) {
            case 0: GoToOffset(&w.cursor, static_cast<LONG>(rng() % (w.buf()->TextLen + 1)), 1, 1); break;
            case 1: MoveCursorDown(&w.cursor, 1 + static_cast<LONG>(rng() % 3)); break;
            case 2: MoveCursorUp(&w.cursor, 1 + static_cast<LONG>(rng() % 3)); break;
            // This and DeleteChar below are called only when there is a byte on their side of the
            // cursor.
            case 3: if (w.cursor.CursorOffset > 0) MoveCursorLeft(&w.cursor); break;
            case 4: MoveCursorRight(&w.cursor); break;
            case 5: MoveWordRight(&w.cursor); break;
            case 6: MoveWordLeft(&w.cursor); break;
            case 7: { char ch = "ab \tz"[rng() % 5]; TypeText(&w.cursor, &ch, 1, 0); } break;
            case 8: DeleteLeft(&w.cursor); break;
            case 9: if (w.cursor.CursorOffset < w.buf()->TextLen) DeleteChar(&w.cursor); break;
            case 10: InsertLineBreak(&w.cursor); break;
            case 11: DeleteWordRight(&w.cursor); break;
            case 12: DeleteToLineEnd(&w.cursor); break;
            case 13: DeleteCursorLine(&w.cursor); break;
            case 14: PageDown(&w.cursor); break;
            default: GoToLine(&w.cursor, 1 + static_cast<LONG>(rng() % w.buf()->Lines), 1); break;
        }
        std::string t = text();
        CheckCursor(w, t, step);
        w.CheckChain();
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Without a changed text the comparison after the undo loop would prove nothing.
    EXPECT_NE(text(), start);
    EXPECT_GT(w.buf()->TextLen, 1000);
    while (UndoStep(w.buf())) {
    }
    EXPECT_EQ(text(), start);
    EXPECT_EQ(w.buf()->Modified, 0);
}

// Line end mode 1 writes CR LF; mode 2 in the next test writes a lone LF.
TEST(RandomEdits, KeysAndMovesKeepTheCursorInStepWithTheText) { RunKeys(2024, 1, 1); }
TEST(RandomEdits, KeysWithLineFeedEndsAndOverwrite) { RunKeys(7, 2, 0); }

} // namespace
