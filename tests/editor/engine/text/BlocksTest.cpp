// Block operations: column block text, the clipboard, file and memory
// targets, paste, moves, align, quote, shift, fill, case and the failures
// that must leave the text as it was.
#include <sys/socket.h>
#include <sys/un.h>
#include "tests/editor/engine/text/TextFixture.h"
#include "editor/engine/UndoRing.h"

namespace {

// The right column is not part of the block: columns 2 to 4 take "bc" from "abcd" and "f" from the
// short "ef". The third case has line feeds in the text but the CRLF flag set, which shows that
// the flag, and not the text, decides how the pieces end.
TEST(ColumnBlock, PiecesRunFromTheLeftToTheRightColumnWithTheBuffersLineEnd) {
    struct Case {
        const char* text;
        LONG crlf;
        const char* clipboard;
    } cases[] = {
        {"abcd\r\nef\r\nghijkl\r\n", 1, "bc\r\nf\r\nhi\r\n"},
        {"abcd\nef\nghijkl\n", 0, "bc\nf\nhi\n"},
        {"abcd\nef\nghijkl\n", 1, "bc\r\nf\r\nhi\r\n"},
    };
    for (const Case& c : cases) {
        TextWorld w;
        w.Load(c.text);
        w.buf()->LineEndIsCRLF = c.crlf;
        w.MarkColumns(1, 2, 3, 4);
        ASSERT_EQ(CopyBlockTo(&w.cursor, kToClipboard), 1) << c.text;
        EXPECT_EQ(w.services.clipboard, c.clipboard);
        EXPECT_EQ(w.Text(), c.text) << "a copy changes nothing";
        ASSERT_FALSE(w.services.hints.empty());
        EXPECT_EQ(w.services.hints.back(), "Copied block to clipboard");
    }
}

TEST(ColumnBlock, AppendingAddsCrLfAfterClipboardTextWithoutALineFeed) {
    TextWorld w;
    w.Load("abcd\r\nefgh\r\n");
    // "old" has no line feed at its end, so a CR LF is put in before the block. After "line\n"
    // nothing is added, even though that is a bare line feed.
    w.services.clipboard = "old";
    w.MarkColumns(1, 1, 2, 3);
    ASSERT_EQ(CopyBlockTo(&w.cursor, kToClipboardAppend), 1);
    EXPECT_EQ(w.services.clipboard, "old\r\nab\r\nef\r\n");
    EXPECT_EQ(w.services.hints.back(), "Added block to clipboard");
    w.services.clipboard = "line\n";
    ASSERT_EQ(CopyBlockTo(&w.cursor, kToClipboardAppend), 1);
    EXPECT_EQ(w.services.clipboard, "line\nab\r\nef\r\n");
}

TEST(ColumnBlock, CutDeletesThePiecesOnlyAfterTheClipboardTookThem) {
    TextWorld w;
    w.Load("abcd\r\nefgh\r\nij\r\n");
    w.MarkColumns(1, 2, 3, 4);
    ASSERT_EQ(CutBlock(&w.cursor, kToClipboard), 1);
    EXPECT_EQ(w.services.clipboard, "bc\r\nfg\r\nj\r\n");
    EXPECT_EQ(w.Text(), "ad\r\neh\r\ni\r\n");
    EXPECT_FALSE(HasBlock(&w.cursor));
    EXPECT_EQ(w.services.hints.back(), "Cut block to clipboard");
    ASSERT_EQ(UndoStep(w.buf()), 1);
    EXPECT_EQ(w.Text(), "abcd\r\nefgh\r\nij\r\n") << "one undo takes the cut back";
}

TEST(ColumnBlock, MoveToTheCursorPutsTheRectangleAtTheCursorColumn) {
    TextWorld w;
    w.Load("ab12\r\ncd34\r\nxx\r\n");
    w.MarkColumns(1, 3, 2, 5);
    w.At(3, 3);
    ASSERT_EQ(CutBlock(&w.cursor, kToCursor), 1);
    EXPECT_EQ(w.Text(), "ab\r\ncd\r\nxx12\r\n  34");
    EXPECT_EQ(w.cursor.BlockBegin.line, 3);
    EXPECT_EQ(w.cursor.BlockBegin.column, 3);
    EXPECT_EQ(w.cursor.BlockEnd.line, 4);
    EXPECT_EQ(w.cursor.BlockEnd.column, 5);
    UndoStep(w.buf());
    EXPECT_EQ(w.Text(), "ab12\r\ncd34\r\nxx\r\n");
}

TEST(ColumnBlock, CopyToTheCursorPadsShortLines) {
    TextWorld w;
    w.Load("abc\r\ndef\r\n\r\n");
    w.MarkColumns(1, 1, 2, 3);
    // The cursor stands at column 4 of an empty line, beyond its end. Three blanks fill the gap on
    // this line and on the one below it.
    w.At(3, 4);
    ASSERT_EQ(CopyBlockTo(&w.cursor, kToCursor), 1);
    EXPECT_EQ(w.Text(), "abc\r\ndef\r\n   ab\r\n   de");
}

TEST(ColumnBlock, WrittenToAFileWithoutTheFinalLineEnd) {
    TextWorld w;
    w.Load("abcd\nefgh\n");
    w.buf()->LineEndIsCRLF = 0;
    w.MarkColumns(1, 2, 2, 4);
    // The clipboard would get "bc\nfg\n" for this block; the file target leaves off the last line
    // end.
    ASSERT_EQ(CopyBlockTo(&w.cursor, kToFile, w.Path("col.txt").c_str()), 1);
    EXPECT_EQ(TextWorld::ReadFile(w.Path("col.txt")), "bc\nfg");
    EXPECT_EQ(w.services.hints.back(), "Copied block to file");
}

TEST(StreamBlock, WrittenToAFileByteForByteWithABackupOfTheOldFile) {
    TextWorld w;
    std::string text("head\r\n\x00\x01middle\r\ntail", 20);
    w.Load(text);
    // Ten bytes from offset 6: a NUL, a byte 1, "middle" and the CR LF. A write that stopped at
    // the NUL would leave the file empty.
    w.Mark(6, 16);
    std::string target = w.WriteFile("out.txt", "previous");
    Settings().SaveBak = 1;
    ASSERT_EQ(CopyBlockTo(&w.cursor, kToFile, target.c_str()), 1);
    EXPECT_EQ(TextWorld::ReadFile(target), text.substr(6, 10));
    EXPECT_EQ(TextWorld::ReadFile(w.Path("out.bak")), "previous");
    // Once the save has worked, just the .bak remains beside the file, and no .bakold.
    EXPECT_FALSE(std::filesystem::exists(w.Path("out.bakold")));
}

TEST(StreamBlock, AFileThatCannotBeWrittenIsReportedAndNothingIsCut) {
    TextWorld w;
    w.Load("abcd\r\nefgh\r\n");
    // A folder stands where the file should go, so the write has to fail. The cut may delete its
    // pieces only after a successful write; here text and block both stay.
    std::filesystem::create_directory(w.Path("folder"));
    w.MarkColumns(1, 1, 2, 3);
    EXPECT_EQ(CopyColumnBlock(&w.cursor, kColumnCut, kToFile, w.Path("folder").c_str()), 0);
    EXPECT_EQ(w.Text(), "abcd\r\nefgh\r\n");
    EXPECT_TRUE(HasBlock(&w.cursor));
    EXPECT_TRUE(w.Asked("message: File save error: Error saving:\n" + w.Path("folder")));
    w.Mark(0, 4);
    // The same must hold for a stream block whose target folder does not exist.
    EXPECT_EQ(CopyBlockTo(&w.cursor, kToFile, (w.Path("no/such/dir") + "/x.txt").c_str()), 0);
}

TEST(StreamBlock, MemoryTargetHandsOutACopy) {
    TextWorld w;
    w.Load("hello world");
    w.Mark(6, 11);
    char* text = nullptr;
    LONG length = 0;
    // The caller gets a buffer with an explicit length and gives it back with FreeText. A stream
    // block comes as it is, while a column piece ends with a line end even when its line has none:
    // "hello" becomes "hello\r\n".
    ASSERT_EQ(CopyBlockTo(&w.cursor, kToMemory, nullptr, &text, &length), 1);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "world");
    FreeText(text);
    w.MarkColumns(1, 1, 1, 6);
    ASSERT_EQ(CopyBlockTo(&w.cursor, kToMemory, nullptr, &text, &length), 1);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "hello\r\n");
    FreeText(text);
}

// A failure at each step of the clipboard (and of its memory) leaves the
// text, the block and the clipboard's own text as they were.
TEST(Clipboard, AFailureAtAnyStepChangesNothing) {
    // The number picks the clipboard step that fails: 1 is opening, 2 and 3 are steps of putting
    // the data in, 4 is closing. With 0 the clipboard works and the memory allocation fails
    // instead.
    struct Step {
        int fails;
        bool memory;
        const char* box;
    } steps[] = {
        {1, false, "Clipboard error: Failed to open clipboard."},
        {2, false, "Clipboard error: Failed to insert clipboard data."},
        {3, false, "Clipboard error: Failed to insert clipboard data."},
        {4, false, "Clipboard error: Failed to close clipboard."},
        {0, true, "Memory allocation error: Clipboard memory allocation error:"},
    };
    enum Op { kStreamCut, kColumnCut, kLineCut, kStreamCutAdd };
    for (const Step& s : steps) {
        for (Op op : {kStreamCut, kColumnCut, kLineCut, kStreamCutAdd}) {
            if (s.fails == 2 && op == kStreamCutAdd) continue;   // appending empties nothing
            TextWorld w;
            const std::string text = "one\r\ntwo\r\nthree\r\n";
            w.Load(text);
            w.services.clipboard = "kept";
            if (op == kColumnCut) {
                w.MarkColumns(1, 1, 2, 3);
            } else if (op != kLineCut) {
                w.Mark(0, 5);
            }
            w.services.clipboardFails = s.fails;
            // The failure is armed just before the operation and switched off right after it, so
            // neither the setup nor the next round runs into it.
            if (s.memory) qp::FailAllocationAfter(0);
            LONG result = 0;
            if (op == kLineCut) result = LineToClipboard(&w.cursor, kToClipboard, 1);
            else result = CutBlock(&w.cursor, op == kStreamCutAdd ? kToClipboardAppend : kToClipboard);
            qp::FailAllocationAfter(-1);
            EXPECT_EQ(result, 0) << s.box << " op " << op;
            EXPECT_EQ(w.Text(), text) << s.box << " op " << op;
            // The text being equal is not enough: an edit that was made and then taken back could
            // show here. The deletion must not begin before the clipboard has the text.
            EXPECT_EQ(w.buf()->Modified, 0);
            if (op != kLineCut) {
                EXPECT_TRUE(HasBlock(&w.cursor)) << s.box << " op " << op;
            }
            // The old clipboard text is checked for the failures that come before anything is
            // replaced, at opening and at allocation. For steps 2 to 4 no claim is made about it.
            if (s.fails == 1 || s.memory) {
                EXPECT_EQ(w.services.clipboard, "kept");
            }
            ASSERT_FALSE(w.services.boxes.empty());
            // The column text is gathered first: memory fails there.
            const char* box = s.memory && op == kColumnCut ? "Copy block error: Copy block memory allocation error."
                                                            : s.box;
            // This is a test for a prefix, so the message may go on after the expected words.
            EXPECT_EQ(w.services.boxes.back().rfind(box, 0), 0u) << w.services.boxes.back();
            EXPECT_FALSE(w.services.clipboardOpen) << "the clipboard is closed again";
        }
    }
}

TEST(Paste, ColumnTextWithoutAFinalLineFeedCountsOneMoreLine) {
    TextWorld w;
    w.Load("12345\r\n12345\r\n");
    w.services.clipboard = "ab\r\ncd";
    OptionsOf(&w.cursor).ColumnBlocking = 1;
    w.At(1, 3);
    ASSERT_EQ(PasteBlock(&w.cursor), 1);
    EXPECT_EQ(w.Text(), "12ab345\r\n12cd345\r\n");
    EXPECT_EQ(w.cursor.BlockBegin.line, 1);
    EXPECT_EQ(w.cursor.BlockEnd.line, 2);
    EXPECT_EQ(w.cursor.BlockEnd.column, 5);
    ASSERT_EQ(UndoStep(w.buf()), 1);
    EXPECT_EQ(w.Text(), "12345\r\n12345\r\n") << "one undo per paste";
}

TEST(Paste, AColumnReachingBeyondTheTextAddsLines) {
    TextWorld w;
    w.Load("x");
    // Three rows go into a text of one line, so two lines are added, each with a blank to reach
    // column 2. They are joined by CR LF although the clipboard has bare line feeds, and the last
    // line feed makes no fourth line.
    w.services.clipboard = "a\nb\nc\n";
    OptionsOf(&w.cursor).ColumnBlocking = 1;
    w.At(1, 2);
    ASSERT_EQ(PasteBlock(&w.cursor), 1);
    EXPECT_EQ(w.Text(), "xa\r\n b\r\n c");
}

TEST(Paste, ReplacesABlockUnlessItIsPersistent) {
    for (LONG persistent : {0, 1}) {
        TextWorld w;
        w.Load("one two three");
        w.services.clipboard = "2";
        w.Mark(4, 7);
        // The cursor is put at the end of "two". A persistent block therefore stays and "2" goes
        // in at offset 7; otherwise "two" is deleted first and "2" goes in at offset 4. Deletion
        // and insertion share one undo step.
        GoToOffset(&w.cursor, 7, 0, 1);
        OptionsOf(&w.cursor).PersistentBlocking = persistent;
        ASSERT_EQ(PasteBlock(&w.cursor), 1);
        EXPECT_EQ(w.Text(), persistent ? "one two2 three" : "one 2 three");
        EXPECT_EQ(w.cursor.BlockBegin.offset, persistent ? 7 : 4) << "the pasted text is the block";
        EXPECT_EQ(w.cursor.BlockEnd.offset, persistent ? 8 : 5);
        UndoStep(w.buf());
        EXPECT_EQ(w.Text(), "one two three");
    }
}

TEST(Paste, WithWordWrapThePastedParagraphIsReflowedInTheSameUndo) {
    TextWorld w;
    w.Load("");
    w.buf()->WordWrap = 1;
    w.buf()->WrapColumn = 12;
    w.services.clipboard = "one two three four five six\r\n";
    ASSERT_EQ(PasteBlock(&w.cursor), 1);
    std::string text = w.Text();
    // The clipboard text is a single line of 27 characters. Its first line end must no longer be
    // the final one, and the loop below checks that each line has at most 12 bytes before its CR
    // LF.
    EXPECT_NE(text.find("\r\n"), text.size() - 2) << "the long line was broken: " << text;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end - start, 12u) << text;
    UndoStep(w.buf());
    EXPECT_EQ(w.Text(), "");
}

TEST(Paste, ClipboardTextOfOtherProgramsEndsAtItsZero) {
    TextWorld w;
    w.Load("");
    // The length is given so that the string really holds the bytes after the NUL. The paste must
    // take "ok" and drop the rest.
    w.services.clipboard = std::string("ok\0junk", 7);
    ASSERT_EQ(PasteBlock(&w.cursor), 1);
    EXPECT_EQ(w.Text(), "ok");
    w.services.clipboard.clear();
    EXPECT_EQ(PasteBlock(&w.cursor), 0) << "no text, nothing pasted";
}

TEST(Case, ModesMapLettersAndLeaveTheRestAlone) {
    struct Case {
        LONG mode;
        const char* result;
    } cases[] = {{kToUpper, "ABC1 XY\xE4"}, {kToLower, "abc1 xy\xE4"}, {kToggleCase, "AbC1 xY\xE4"}};
    // The last byte, 0xE4, is outside ASCII and must come through unchanged in all three modes, as
    // must the digit and the blank.
    for (const Case& c : cases) {
        TextWorld w;
        w.Load("aBc1 Xy\xE4");
        w.Mark(0, 8);
        ASSERT_EQ(ChangeBlockCase(&w.cursor, c.mode), 1);
        EXPECT_EQ(w.Text(), c.result);
        EXPECT_EQ(w.cursor.BlockBegin.offset, 0);
        EXPECT_EQ(w.cursor.BlockEnd.offset, 8) << "the block stays";
        UndoStep(w.buf());
        EXPECT_EQ(w.Text(), "aBc1 Xy\xE4");
    }
}

TEST(Case, EveryByteValueMapsAsTheSingleByteTableSays) {
    // 768 bytes, each value three times, control characters and line ends included. The block
    // starts at offset 1, so the first byte is outside it.
    std::string all;
    for (int round = 0; round < 3; ++round)
        for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    for (LONG mode : {kToUpper, kToLower, kToggleCase}) {
        TextWorld w;
        w.Load(all);
        w.Mark(1, static_cast<LONG>(all.size()));
        ChangeBlockCase(&w.cursor, mode);
        std::string expected = all;
        for (size_t i = 1; i < expected.size(); ++i) {
            auto c = static_cast<unsigned char>(expected[i]);
            bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
            // ASCII letters differ from their other case in the bit 0x20: 'a' is 0x61 and 'A' is
            // 0x41. Lower-case letters change unless the mode is kToLower, upper-case ones unless
            // it is kToUpper, so toggling changes both. Bytes above 0x7F are expected to stay.
            if ((mode != kToLower && lower) || (mode != kToUpper && upper)) expected[i] = static_cast<char>(c ^ 0x20);
        }
        EXPECT_EQ(w.Text(), expected) << "mode " << mode;
    }
}

TEST(Case, AColumnBlockChangesOnlyItsPieces) {
    TextWorld w;
    w.Load("abcd\r\nefgh\r\n");
    w.MarkColumns(1, 2, 2, 4);
    ChangeBlockCase(&w.cursor, kToUpper);
    EXPECT_EQ(w.Text(), "aBCd\r\neFGh\r\n");
}

TEST(MoveLine, ExchangesALineBlockWithTheLineBelowOrAbove) {
    TextWorld w;
    w.Load("1\r\nA\r\n   B\r\n");
    // Offsets 3 to 6 are the line "A". The line below is 6 bytes long with its indentation and CR
    // LF, so after the exchange the block runs from 9 to 12.
    w.Mark(3, 6);
    ASSERT_EQ(MoveLineBlock(&w.cursor, kScrollBlockDown), 1);
    EXPECT_EQ(w.Text(), "1\r\n   B\r\nA\r\n") << "the line passed keeps its indentation";
    EXPECT_EQ(w.cursor.BlockBegin.offset, 9);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 12);
    ASSERT_EQ(MoveLineBlock(&w.cursor, kScrollBlockUp), 1);
    EXPECT_EQ(w.Text(), "1\r\nA\r\n   B\r\n");
    // This takes back the move up alone, which leaves the text as it was after the move down.
    UndoStep(w.buf());
    EXPECT_EQ(w.Text(), "1\r\n   B\r\nA\r\n") << "each move is one undo";
}

TEST(MoveLine, NothingMovesPastTheTextEnds) {
    TextWorld w;
    w.Load("a\nb\nc");
    // Offset 4 is the last line, which has no line end and nothing below it to change places with.
    w.Mark(4, 5);
    EXPECT_EQ(MoveLineBlock(&w.cursor, kScrollBlockDown), 0);
    w.Mark(0, 2);
    EXPECT_EQ(MoveLineBlock(&w.cursor, kScrollBlockUp), 0);
    EXPECT_EQ(w.Text(), "a\nb\nc");
}

TEST(Align, ParagraphsMoveAsRectanglesBetweenColumnOneAndTheWrapColumn) {
    struct Case {
        LONG mode;
        const char* result;
    } cases[] = {
        {kAlignLeft, "ab\r\ncde\r\n\r\nx\r\n"},
        {kAlignRight, "      ab\r\n      cde\r\n\r\n        x\r\n"},
        {kAlignCentre, "   ab\r\n   cde\r\n\r\n    x\r\n"},
    };
    for (const Case& c : cases) {
        TextWorld w;
        w.Load("  ab\r\n  cde\r\n\r\n x\r\n");
        // The right edge is column 10, so text may fill columns 1 to 9. The first paragraph is 3
        // wide, set by "cde", and leaves 6 blanks for right and 3 for centre. The line "x", after
        // the empty line, is a paragraph of its own and gets 8 and 4. "ab" moves with "cde" and is
        // not aligned by itself.
        w.buf()->WrapColumn = 10;
        w.Mark(0, 19);
        ASSERT_EQ(AlignLines(&w.cursor, c.mode), 1);
        EXPECT_EQ(w.Text(), c.result) << "mode " << c.mode;
        UndoStep(w.buf());
        EXPECT_EQ(w.Text(), "  ab\r\n  cde\r\n\r\n x\r\n") << "one undo per align";
    }
}

TEST(Align, AColumnBlockMovesInOneStepWithItsEmptyLines) {
    TextWorld w;
    w.Load("ab\r\n\r\ncd\r\n");
    w.buf()->WrapColumn = 6;
    // The block is 2 wide and moves by 3, so that its right edge meets column 6. Unlike the
    // paragraphs above, the rows on both sides of the empty line move as one, and the empty line
    // gets no blanks.
    w.MarkColumns(1, 1, 3, 3);
    ASSERT_EQ(AlignLines(&w.cursor, kAlignRight), 1);
    EXPECT_EQ(w.Text(), "   ab\r\n\r\n   cd\r\n");
    EXPECT_EQ(w.cursor.BlockBegin.column, 4);
    EXPECT_EQ(w.cursor.BlockEnd.column, 6);
}

TEST(Quote, ColumnAndOneLineBlocksQuoteAtTheirColumn) {
    TextWorld w;
    w.Load("ab cd\r\nef gh\r\n\r\n");
    // The quote goes in at the block's left column, here 4, and not at the start of the line. A
    // stream block within one line is treated alike: its start decides the place.
    w.MarkColumns(1, 4, 3, 6);
    ASSERT_EQ(InsertQuoteChars(&w.cursor), 1);
    EXPECT_EQ(w.Text(), "ab >cd\r\nef >gh\r\n\r\n") << "the empty line stays empty";
    TextWorld one;
    one.Load("say hello\r\n");
    one.Mark(4, 9);
    InsertQuoteChars(&one.cursor);
    EXPECT_EQ(one.Text(), "say >hello\r\n");
}

TEST(Quote, StripRemovesEveryQuoteOfTheBlocksLinesOnly) {
    TextWorld w;
    w.Load(">>text\r\n>next\r\n");
    // The first line is 8 bytes with its CR LF, so the block ends just where the second line
    // starts. That line keeps its quote, while both quotes of the first go.
    w.Mark(0, 8);
    ASSERT_EQ(StripQuoteChars(&w.cursor), 1);
    EXPECT_EQ(w.Text(), "text\r\n>next\r\n");
}

TEST(Shift, RightByTabSizeAndLeftOnlyWhenIndented) {
    TextWorld w;
    w.Load("one\r\n\r\ntwo\r\n");
    Settings().TabSize = 4;
    w.Mark(0, 12);
    // The empty line is passed over, so shifting leaves no trailing blanks. The block is not
    // marked again before the shift left, so it has to follow the longer text.
    ShiftBlockRight(&w.cursor);
    EXPECT_EQ(w.Text(), "    one\r\n\r\n    two\r\n");
    ASSERT_EQ(ShiftBlockLeft(&w.cursor), 1);
    EXPECT_EQ(w.Text(), "one\r\n\r\ntwo\r\n");
    // The first line has no indentation left, so the shift is refused with 0.
    EXPECT_EQ(ShiftBlockLeft(&w.cursor), 0) << "a first line without indentation";
    EXPECT_EQ(w.Text(), "one\r\n\r\ntwo\r\n");
}

TEST(Shift, AColumnBlockShiftsAtItsColumn) {
    TextWorld w;
    w.Load("ab  cd\r\nef  gh\r\n");
    Settings().TabSize = 2;
    w.MarkColumns(1, 5, 2, 7);
    // The two blanks to the left of column 5 are removed and the block moves to column 3. The text
    // left of them stays, and the shift right puts the blanks back at the block's new column.
    ASSERT_EQ(ShiftBlockLeft(&w.cursor), 1);
    EXPECT_EQ(w.Text(), "abcd\r\nefgh\r\n");
    EXPECT_EQ(w.cursor.BlockBegin.column, 3);
    ShiftBlockRight(&w.cursor);
    EXPECT_EQ(w.Text(), "ab  cd\r\nef  gh\r\n");
}

TEST(Fill, AColumnBlockGetsTheFillCharacterInInsertAndOverwriteMode) {
    for (LONG insert : {1, 0}) {
        TextWorld w;
        w.Load("abcdef\r\nab\r\n");
        w.MarkColumns(1, 2, 2, 5);
        OptionsOf(&w.cursor).InsertMode = insert;
        // The answer for the dialog is queued before the call. The calls further down queue none.
        w.dialogs.Queue(DialogKind::FillChar, 1, "*");
        ASSERT_EQ(FillColumnBlock(&w.cursor), 1);
        // Columns 2 to 5 take three characters. Insert mode pushes the rest of the line to the
        // right; overwrite mode replaces "bcd", and the short line "ab" grows to "a***".
        EXPECT_EQ(w.Text(), insert ? "a***bcdef\r\na***b\r\n" : "a***ef\r\na***\r\n");
    }
    TextWorld w;
    w.Load("abc\r\n");
    w.MarkColumns(1, 1, 1, 3);
    EXPECT_EQ(FillColumnBlock(&w.cursor), 0) << "cancelled";
    EXPECT_EQ(w.Text(), "abc\r\n");
    w.Mark(0, 2);
    EXPECT_EQ(FillColumnBlock(&w.cursor), 0) << "not a column block";
}

TEST(Strip, LineFeedsUpToTheFirstCarriageReturnAndCarriageReturnsOfEachLine) {
    TextWorld w;
    w.Load("a\nb\nc\r\nd\n");
    // The line feeds after "a" and "b" go, and the first carriage return ends the work, so the one
    // after "d" stays although it is inside the block. The text shrinks from 9 to 7 bytes, which
    // is why the next block ends at 7.
    w.Mark(0, 9);
    ASSERT_EQ(StripLineFeeds(&w.cursor), 1);
    EXPECT_EQ(w.Text(), "abc\r\nd\n");
    w.Mark(0, 7);
    ASSERT_EQ(StripCarriageReturns(&w.cursor), 1);
    EXPECT_EQ(w.Text(), "abc\nd\n");
    ClearBlock(&w.cursor);
    EXPECT_EQ(StripLineFeeds(&w.cursor), 0);
}

TEST(Whole, MarkWholeTextKeepsColumnsOfAColumnBlock) {
    TextWorld w;
    w.Load("abcd\r\nefgh\r\nij");
    ASSERT_EQ(MarkWholeText(&w.cursor), 1);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 0);
    EXPECT_EQ(w.cursor.BlockEnd.offset, w.buf()->TextLen);
    w.MarkColumns(2, 2, 2, 4);
    MarkWholeText(&w.cursor);
    EXPECT_EQ(w.cursor.BlockBegin.line, 1);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 1);
    EXPECT_EQ(w.cursor.BlockEnd.line, 3);
    EXPECT_EQ(w.cursor.BlockEnd.offset, w.buf()->TextLen) << "the last line is shorter than column 4";
    OptionsOf(&w.cursor).PersistentBlocking = 1;
    EXPECT_EQ(UnmarkBlock(&w.cursor), 0) << "a persistent block stays";
}

TEST(LiftAndPut, ALiftedBlockIsPaddedAndPutBackWhole) {
    TextWorld w;
    w.Load("abcd\r\nx\r\n");
    w.MarkColumns(1, 2, 2, 4);
    // The lifted rows stand one after another without line ends, each filled up to the width of 2:
    // "bc" and two blanks for the line "x".
    ASSERT_EQ(LiftColumnBlock(&w.cursor, 2, 2), 1);
    EXPECT_EQ(std::string(static_cast<char*>(w.cursor.ColumnData), 4), "bc  ");
    EXPECT_EQ(w.Text(), "abcd\r\nx  \r\n") << "the short line got the blanks";
    EXPECT_EQ(w.cursor.StripTrailing, 1);
    // Lifting only copies; the columns leave the text here. The copy in ColumnData has to outlast
    // this, as it is put back at column 1 afterwards.
    DeleteColumns(&w.cursor, 1, 2, 2, 2);
    EXPECT_EQ(w.Text(), "ad\r\nx\r\n");
    w.At(1, 1);
    ASSERT_EQ(PutColumnBlock(&w.cursor, static_cast<char*>(w.cursor.ColumnData), 2, 1, 2, 1, -1), 1);
    EXPECT_EQ(w.Text(), "bcad\r\n  x\r\n");
}

TEST(LineToClipboard, TheCursorLineWithoutABlock) {
    TextWorld w;
    w.Load("one\r\ntwo");
    GoToLine(&w.cursor, 2, 0);
    ASSERT_EQ(LineToClipboard(&w.cursor, kToClipboard, 1), 1);
    EXPECT_EQ(w.services.clipboard, "two");
    EXPECT_EQ(w.services.hints.back(), "Cut line 2 to clipboard");
    EXPECT_EQ(w.Text(), "one\r\n");
}

TEST(ReadBlock, ReadsTheFileBeforeTheBlockGoesAndReportsWhatCannotBeRead) {
    TextWorld w;
    w.Load("keep this");
    std::string binary("a\0b\xff", 4);
    w.WriteFile("bin", binary);
    w.WriteFile("empty", "");
    std::filesystem::create_directory(w.Path("dir"));
    // One byte more than a megabyte, to be just over the limit of 1 set in MaxFileSize.
    w.WriteFile("huge", std::string(1024 * 1024 + 1, 'x'));
    quillpad::EditorSettings().MaxFileSize = 1;
    // A socket cannot be opened as a file, not even by root.
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string sockPath = w.Path("sock");
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sockPath.c_str());
    // Binding is what creates the name in the file system. Without it this case would merely be a
    // second missing file.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    struct Case {
        std::string name;
        // The empty file is the one case without a message, yet it too must leave the text and the
        // block alone.
        bool reported;
    } bad[] = {{w.Path("dir"), true}, {w.Path("missing"), true}, {sockPath, true}, {w.Path("huge"), true},
               {w.Path("empty"), false}};
    for (const Case& c : bad) {
        w.Mark(0, 4);
        w.dialogs.fileNames.push_back(c.name);
        // Earlier messages are dropped, so the check below sees those of this round.
        w.dialogs.asked.clear();
        w.Cmd(kReadBlock);
        EXPECT_EQ(w.Text(), "keep this") << c.name;
        EXPECT_TRUE(HasBlock(&w.cursor)) << c.name;
        EXPECT_EQ(w.Asked("message: Read block error: Cannot read file:\n" + c.name), c.reported) << c.name;
    }
    close(sock);
    w.Mark(0, 4);
    w.dialogs.fileNames.push_back(w.Path("bin"));
    w.Cmd(kReadBlock);
    // The block "keep" is replaced by the four bytes of the file, and one undo step brings it
    // back.
    EXPECT_EQ(w.Text(), binary + " this") << "NULs and high bytes come in as they are";
    UndoStep(w.buf());
    EXPECT_EQ(w.Text(), "keep this");
}

}  // namespace
