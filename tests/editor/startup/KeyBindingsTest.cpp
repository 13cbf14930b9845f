/*
 * Checks the way from the text of a key file to a command number. UseDefaultKeys or ParseKeyFile
 * fills a KeyBindings with key rows and macros, and KeyToCommand looks up the parameters of a key
 * message in it. A KeyBindings also remembers a sequence that has been started, so the order of
 * the presses within a test matters. Parse errors go to a notice sink, which Recorder collects for
 * comparison. The final test ties the two sources together by comparing the shipped key file with
 * the built-in table, and one test covers the quoting of paths.
 */
#include "editor/startup/KeyBindings.h"
#include "editor/startup/KeyCodes.h"
#include "editor/startup/KeyNames.h"

#include <gtest/gtest.h>

using namespace quillpad;

namespace {

// The sink keeps a pointer to its Recorder, so the Recorder must stay in place for as long as the
// sink is in use.
struct Recorder {
    std::vector<Notice> notices;
    NoticeSink sink() { return [this](const Notice& n) { notices.push_back(n); }; }
};

// WM_CHAR parameters for a virtual key or a character key.
uint32_t Flags(uint32_t kc, uint32_t scan = 0) { return kc | (scan << 24); }
// The character goes into the low word and the virtual key into the high word. The mask keeps a
// negative character value from spilling into the key's half.
uint32_t Mp2(int32_t ch, int32_t vk = 0) { return uint32_t(ch & 0xFFFF) | (uint32_t(vk) << 16); }

// Returns only the command and drops the key and character outputs. -1 stands for no command, but
// also for a key that merely starts a sequence; SequencePending tells the two apart.
int32_t Press(KeyBindings& kb, uint32_t flags, uint32_t mp2, KeyTarget target = {true, false}) {
    int32_t key = 0, ch = 0;
    return kb.KeyToCommand(target, flags, mp2, &key, &ch);
}

}  // namespace

// Names match in any case, "KeyPad*" works with or without its blank, and a single letter is
// raised to upper case. Unknown and empty parts both give -1.
TEST(KeyNames, PartsAreModifiersKeyNamesOrOneCharacter) {
    const struct { const char* part; int32_t code; } cases[] = {
        {"Ctrl", kKeyCtrl}, {"shift", kKeyShift}, {"ALT", kKeyAlt},
        {"PageUp", kKeyVirtual + 0x11}, {"f12", kKeyVirtual + 0x2B}, {"Esc", kKeyVirtual + 0x0F},
        {"KeyPad*", 0x2A}, {"KeyPad *", 0x2A}, {"\\", 0x5C}, {"k", 'K'}, {"/", '/'},
        {"Nope", -1}, {"", -1},
    };
    for (auto& c : cases) EXPECT_EQ(KeyPartCode(c.part), c.code) << c.part;
}

TEST(DefaultKeys, HaveTheFullTableAndTheFirstRowOfTwoWins) {
    const auto& table = DefaultKeyTable();
    EXPECT_EQ(table.size(), 159u);
    KeyBindings kb;
    kb.UseDefaultKeys();
    // Two rows of the table claim F3, so this depends on the order of the rows.
    EXPECT_EQ(Press(kb, Flags(kKcVirtualKey), Mp2(0, kVkF1 + 2)), 1010) << "F3 is Save, not WriteBlock";
    EXPECT_EQ(Press(kb, Flags(kKcVirtualKey | kKcCtrl | kKcShift), Mp2(0, kVkRight)), 672);
    EXPECT_EQ(Press(kb, Flags(kKcChar | kKcCtrl), Mp2('w')), 724) << "Ctrl+W is ToggleWordWrap";
    EXPECT_EQ(Press(kb, Flags(kKcVirtualKey), Mp2(0, kVkEsc)), 630);
}

TEST(KeyToCommand, TranslatesKeysSequencesAndSpecialCases) {
    // One object serves all the presses below, so each group has to finish its sequence or break
    // it off before the next begins.
    KeyBindings kb;
    kb.UseDefaultKeys();
    // Ctrl+K then C without Ctrl completes CopyBlock like Ctrl+K Ctrl+C.
    EXPECT_EQ(Press(kb, Flags(kKcChar | kKcCtrl), Mp2('k')), -1);
    EXPECT_TRUE(kb.SequencePending());
    EXPECT_EQ(Press(kb, Flags(kKcChar), Mp2('c')), 696);
    EXPECT_FALSE(kb.SequencePending());
    EXPECT_EQ(Press(kb, Flags(kKcChar | kKcCtrl), Mp2('k')), -1);
    EXPECT_EQ(Press(kb, Flags(kKcChar | kKcCtrl), Mp2('v')), 698);
    // A key that continues no sequence resets it.
    EXPECT_EQ(Press(kb, Flags(kKcChar | kKcCtrl), Mp2('k')), -1);
    EXPECT_EQ(Press(kb, Flags(kKcChar | kKcCtrl), Mp2('z')), -1);
    EXPECT_FALSE(kb.SequencePending());
    // Num Lock keypad digits are characters, not cursor keys.
    int32_t key = 0, ch = 0;
    // Both flags are set: the key is PageUp by its virtual code, but the message also carries the
    // character '9', and the character has to win.
    EXPECT_EQ(kb.KeyToCommand({true, false}, Flags(kKcVirtualKey | kKcChar), Mp2('9', kVkPageUp), &key, &ch), -1);
    EXPECT_EQ(ch, '9');
    // Keypad '+' by scan code; typed '/' is text.
    EXPECT_EQ(kb.KeyToCommand({true, false}, Flags(kKcScanCode, 78), Mp2(0), &key, &ch), -1);
    EXPECT_EQ(ch, '+');
    EXPECT_EQ(Press(kb, Flags(kKcChar), Mp2('/')), -1);
    // Waiting for a literal character, and Shift+Space.
    EXPECT_EQ(kb.KeyToCommand({true, true}, Flags(kKcVirtualKey), Mp2(' ', kVkSpace), &key, &ch), -2);
    EXPECT_EQ(ch, 16);
    EXPECT_EQ(kb.KeyToCommand({true, false}, Flags(kKcVirtualKey | kKcShift), Mp2(' ', kVkSpace), &key, &ch), 600);
    EXPECT_EQ(ch, 16);
    // Ordinary typed characters are no command.
    EXPECT_EQ(Press(kb, Flags(kKcChar), Mp2('a')), -1);
}

TEST(KeyFile, ParsesKeyLinesMacrosAndReportsEveryError) {
    Recorder rec;
    KeyBindings kb;
    kb.ParseKeyFile(
        "; a comment line\n"
        "Save: F3 ; save the file\n"
        "Save:Ctrl^S\n"
        "Undo:Ctrl^S\n"                       // same keys again: the first line wins
        "CopyBlock:Ctrl^K&Ctrl^C\n"
        "Bogus:F5\n"                          // unknown command
        "Delete:Ctrl^Foo\n"                   // unknown key part: part ignored
        "DeleteLine:Ctrl^A&Ctrl^B&Ctrl^C&Ctrl^D\n"  // four keys: refused
        "NoKeys\n"                            // no ':' and not a command
        "Redo\n"                              // no ':': an assignment without keys
        "MACRO Greet\n"
        "\"Hello, world\" NewLine, Nonsense Space\n"
        "END\n"
        "Greet:Alt^G\n"
        "MACRO Tail\n"
        "Space\n",                            // cut off by the end of the file
        rec.sink());

    // Bogus, Foo, the four-key line, NoKeys and Nonsense give one notice each; the repeated
    // Ctrl^S, Redo without keys and the unfinished macro give none.
    ASSERT_EQ(rec.notices.size(), 5u);
    EXPECT_EQ(rec.notices[0].text, "Invalid keyboard command:\nBogus:F5");
    EXPECT_EQ(rec.notices[1].text, "Key [Foo] not recognized.\nKeyboard command:\nDelete:Ctrl^Foo");
    EXPECT_EQ(rec.notices[1].buttons, NoticeButtons::Cancel);
    EXPECT_EQ(rec.notices[2].text, "Invalid keyboard command:\nDeleteLine:Ctrl^A&Ctrl^B&Ctrl^C&Ctrl^D");
    EXPECT_EQ(rec.notices[3].text, "Invalid keyboard command:\nNoKeys");
    // The notice quotes the line from the unknown word onwards. The rest of that line is dropped
    // too: the Space after Nonsense does not appear among the steps below.
    EXPECT_EQ(rec.notices[4].text, "Invalid macro command.\nNonsense Space");
    for (auto& n : rec.notices) EXPECT_EQ(n.title, "Keyboard command error");

    // The rows in order are Save, Save, Undo, CopyBlock, Delete, Redo and Greet. The duplicate
    // Undo is stored as well; it loses only at lookup, where Ctrl+S gives 1010.
    ASSERT_EQ(kb.keys().size(), 7u);
    EXPECT_EQ(kb.keys()[0].count, 1);
    EXPECT_EQ(kb.keys()[0].keys[0], kKeyVirtual + 0x22);
    EXPECT_EQ(Press(kb, Flags(kKcChar | kKcCtrl), Mp2('s')), 1010);
    EXPECT_EQ(kb.keys()[4].keys[0], kKeyCtrl) << "the unknown part adds nothing";
    EXPECT_EQ(kb.keys()[5].count, 0) << "Redo without keys never matches";

    ASSERT_EQ(kb.macros().size(), 2u);
    EXPECT_EQ(kb.macros()[0].name, "Greet");
    EXPECT_EQ(kb.macros()[0].id, 500);
    EXPECT_EQ(kb.macros()[1].id, 501);
    EXPECT_EQ(kb.commands().FindByName("greet")->id, 500);
    // The line "Greet:Alt^G" comes after the macro, whose name is by then a command like any
    // other.
    EXPECT_EQ(Press(kb, Flags(kKcChar | kKcAlt), Mp2('g')), 500);
    const auto& steps = kb.steps();
    // The steps of all macros lie in one list, each macro closed by an end step: Greet takes 0 to
    // 2 and Tail 3 to 4.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].command, kMacroTextStep);
    EXPECT_EQ(steps[0].text, "Hello, world");
    EXPECT_EQ(steps[1].command, 636);
    EXPECT_EQ(steps[2].command, kMacroEndStep);
    EXPECT_EQ(steps[3].command, 600);
    EXPECT_EQ(steps[4].command, kMacroEndStep) << "a macro cut off by the end of the file still ends";
}

TEST(KeyFile, MacroIdsNeverReachTheEditingCommands) {
    std::string text;
    // Ids start at 500 and 600 is already an editing command, so there is room for 100 macros. Of
    // the 120 here, M0 to M99 are kept, and the other 20 give one notice each; their bodies and
    // END lines add no more.
    for (int i = 0; i < 120; ++i) text += "MACRO M" + std::to_string(i) + "\nSpace Space\nEND\n";
    Recorder rec;
    KeyBindings kb;
    kb.ParseKeyFile(text, rec.sink());
    ASSERT_EQ(kb.macros().size(), size_t(kMaxMacros));
    EXPECT_EQ(kb.macros().back().id, 599);
    EXPECT_EQ(rec.notices.size(), 20u);
    EXPECT_EQ(kb.commands().FindByName("M110"), nullptr);
}

TEST(KeyFile, LongLinesArriveInPiecesAsTheStreamReadsThem) {
    KeyBindings kb;
    Recorder rec;
    // The line has 7 + 90 = 97 characters. Its blank remainder must count neither as a key row nor
    // as an error.
    std::string longLine = "Save:F3" + std::string(90, ' ') + "\n";
    kb.ParseKeyFile(longLine + "Undo:F4\n", rec.sink());
    EXPECT_EQ(kb.keys().size(), 2u);
    EXPECT_TRUE(rec.notices.empty());
}

TEST(QuotePath, QuotesNamesWithBlanksAndUnquoteUndoesIt) {
    std::string a = "C:\\My Files\\a.txt", b = "plain", c = "\"quoted already\"", empty;
    // The path is changed in place, and the result 1 says that quotes were added; names without a
    // blank, already quoted or empty stay as they are and give 0.
    EXPECT_EQ(QuotePath(a), 1);
    EXPECT_EQ(a, "\"C:\\My Files\\a.txt\"");
    EXPECT_EQ(QuotePath(b), 0);
    EXPECT_EQ(QuotePath(c), 0);
    EXPECT_EQ(QuotePath(empty), 0);
    EXPECT_EQ(UnquotePath(a), "C:\\My Files\\a.txt");
    EXPECT_EQ(UnquotePath("\""), "");
    EXPECT_EQ(UnquotePath(""), "");
    EXPECT_EQ(UnquotePath("\"x"), "x");
}

#include "editor/startup/TextFile.h"
#include <fstream>
#include <iterator>

TEST(KeyFile, TheShippedKeyFileGivesTheDefaultKeys) {
    std::ifstream in(QUILLPAD_DEFAULT_KBD, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened also yields an empty text, so this stops the test before the
    // comparison.
    ASSERT_FALSE(text.empty());
    Recorder rec;
    KeyBindings shipped;
    shipped.ParseKeyFile(text, rec.sink());
    EXPECT_TRUE(rec.notices.empty());
    // The shipped file has every default row but the two without a command name.
    std::vector<KeyAssignment> expected;
    // The order of the table is kept, because the rows are compared one by one and the order
    // decides which of two equal key rows wins.
    for (auto& a : DefaultKeyTable())
        if (a.command != 672 && a.command != 674) expected.push_back(a);
    ASSERT_EQ(shipped.keys().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shipped.keys()[i].command, expected[i].command) << i;
        EXPECT_EQ(shipped.keys()[i].count, expected[i].count) << i;
        // All three slots are compared, including those beyond count, so the parser must leave
        // unused slots as the table has them.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(shipped.keys()[i].keys[k], expected[i].keys[k]) << i;
    }
}
