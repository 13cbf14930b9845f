// The EA viewer on real files and their xattrs, on the headless display:
// fixtures written with setfattr, every write checked with getfattr, keys
// typed into the value field, boxes answered by pressing their buttons.
#include "tests/shared/Blocks.h"
#include "fileinfo/ea/EAViewer.h"
#include "shared/EaLists.h"
#include "tests/fileinfo/ea/IconData.h"
#include <sys/stat.h>
#include "os2/dosfiles.h"
#include "os2/pmdlg.h"
#include "os2/pmmle.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <map>

using namespace os2::pmtest;
using namespace tw::ea;

namespace {

// Returns what the command writes to standard output. The exit status is dropped and a failed
// start gives an empty string, so a caller that needs success has to make the command print
// something.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Enough for the shell as long as the text itself holds no single quote.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string Hex(const std::vector<BYTE>& bytes) {
    std::string out;
    for (BYTE b : bytes) out += tw::Format("%02x", b);
    return out;
}

// name -> hex of the stored value (flag byte first), as getfattr shows it.
std::map<std::string, std::string> StoredEAs(const std::string& path) {
    std::map<std::string, std::string> eas;
    // Errors are discarded, so a file without such attributes gives an empty map, and a lookup
    // with [] then yields an empty string.
    std::string out = Shell("getfattr -d -e hex -m '^user\\.os2ea\\.' " + Quoted(path) + " 2>/dev/null");
    size_t at = 0;
    while ((at = out.find("user.os2ea.", at)) != std::string::npos) {
        size_t eq = out.find('=', at), end = out.find('\n', at);
        // The prefix is 11 characters long and "=0x" is 3, so the line user.os2ea.BIN=0x00feff
        // becomes BIN -> 00feff.
        eas[out.substr(at + 11, eq - at - 11)] = out.substr(eq + 3, end - eq - 3);
        at = end;
    }
    return eas;
}

void SetEA(const std::string& path, const std::string& name, const std::string& hex) {
    // The echo runs only if setfattr succeeded, which makes its output the proof of success. A
    // failed assertion here leaves this helper but does not stop the calling test.
    ASSERT_EQ(Shell("setfattr -n " + Quoted("user.os2ea." + name) + " -v 0x" + hex + " " + Quoted(path) + " && echo ok"), "ok\n");
}

// Drives one viewer dialog per test. A test stores its EAs first, then calls Open(), works through
// Press(), Select() and the keys, and finally compares the file with StoredEAs(). Queries and
// actions on the dialog go through the test blocks, and each action waits for idle before the test
// reads a result.
struct Viewer : ::testing::Test {
    twtest::TestBlocks b;
    std::string file;
    HWND dlg = 0;

    void SetUp() override {
        ASSERT_EQ(b.Init(), 1u);
        file = b.dir + "/notes.txt";
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fputs("text\n", f);
        std::fclose(f);
    }
    void TearDown() override {
        // A test may end before the dialog was opened or after it has gone, so both are checked
        // before Cancel is sent.
        if (dlg && b.caller.Run([&] { return WinIsWindow(0, dlg); })) Press(DID_CANCEL);
    }
    void Open() {
        dlg = b.Call([&] {
            // The dialog is loaded without a modal loop, so control comes back to the test. The
            // file name is handed over as the creation parameter.
            HWND d = WinLoadDlg(HWND_DESKTOP, b.frame, EAViewerDlgProc, b.hmodCore, kDlgEAViewer, const_cast<char*>(file.c_str()));
            // Position and size are zero but ignored, since neither SWP_MOVE nor SWP_SIZE is
            // given.
            WinSetWindowPos(d, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
            return d;
        });
        ASSERT_NE(dlg, 0u);
        ASSERT_TRUE(WaitIdle());
    }
    void Press(USHORT id) {
        // The command goes straight to the dialog, not through the button, so it arrives even if
        // the button is disabled. The send returns only after the handler has finished. Answers to
        // message boxes must therefore be queued before Press().
        b.Call([&] { WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
        ASSERT_TRUE(WaitIdle());
    }
    std::string Item(USHORT id) { return b.caller.Run([&] { return WindowText(WinWindowFromID(dlg, id)); }); }
    std::vector<std::string> Lines(USHORT list) {
        return b.caller.Run([&] {
            std::vector<std::string> out;
            SHORT n = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
            for (SHORT i = 0; i < n; ++i) {
                char text[300] = {};
                // The buffer size goes along with the index, so a longer item is cut to 299
                // characters and a terminator.
                WinSendDlgItemMsg(dlg, list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
                out.push_back(text);
            }
            return out;
        });
    }
    // The name must match the list line exactly, upper case included. Its place in the list just
    // read is the index to select.
    void Select(const std::string& name) {
        auto lines = Lines(kItemEAList);
        auto at = std::find(lines.begin(), lines.end(), name);
        ASSERT_NE(at, lines.end()) << name;
        b.Call([&] { WinSendDlgItemMsg(dlg, kItemEAList, LM_SELECTITEM, MPFROMSHORT(at - lines.begin()), MPFROMSHORT(TRUE)); });
        ASSERT_TRUE(WaitIdle());
    }
    std::string Field() { return Item(kItemValue); }
    // Replaces the value field's text as a user does: select all, type.
    void TypeOver(const std::string& text) {
        b.caller.Run([&] {
            HWND f = WinWindowFromID(dlg, kItemValue);
            LONG n = WinQueryWindowTextLength(f);
            WinSendMsg(f, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(n));
        });
        // The keys name no window and go to the one with the focus. The tests press Edit before
        // TypeOver() for that reason.
        PressKey(VK_DELETE);
        TypeText(text);
        ASSERT_TRUE(WaitIdle());
    }
};

TEST_F(Viewer, ListsTheEAsSortedAndShowsEachByItsType) {
    // A stored value is a flag byte, a type word, a length word and the data, with the low byte of
    // each word first. Here fdff is the Ascii type and 0500 the length of the five letters of
    // Hello.
    SetEA(file, ".SUBJECT", "00fdff050048656c6c6f");
    SetEA(file, "BIN", "00feff0400deadbeef");
    // A multi-value EA has two words after its type, the second being the number of entries. Each
    // entry then brings its own type and length: here abc, xy and an empty text.
    SetEA(file, ".COMMENTS", "00dfff00000300fdff0300616263fdff02007879fdff0000");
    SetEA(file, "ODD", "0034120300616263");
    Open();
    EXPECT_EQ(Lines(kItemEAList), (std::vector<std::string>{".COMMENTS", ".SUBJECT", "BIN", "ODD"}));
    EXPECT_EQ(Item(kItemCount), "4");
    // The EA size comes from the list just loaded and is the find call's.
    ULONG size = b.Call([&] { return GetEASize(0, file.c_str()); });
    EXPECT_GT(size, 20u);
    EXPECT_EQ(Item(kItemEASize), std::to_string(size));
    // The first line shows: a multi-value EA with its group and entries.
    EXPECT_EQ(Lines(kItemTypeList), (std::vector<std::string>{"MVMT"}));
    EXPECT_EQ(Lines(kItemDataTypeList), (std::vector<std::string>{"Ascii", "Ascii", "Ascii"}));
    // The first of the three entries is selected along with the EA.
    EXPECT_EQ(Field(), "abc");
    Select(".SUBJECT");
    EXPECT_EQ(Field(), "Hello");
    EXPECT_EQ(Item(kItemDataView), "Ascii data");
    EXPECT_EQ(Item(kItemDataLength), "5 bytes");
    Select("BIN");
    EXPECT_EQ(Item(kItemDataView), "Binary data");
    EXPECT_EQ(Field().substr(0, 20), "0000:   DE AD BE EF ");
    Select("ODD");
    EXPECT_EQ(Item(kItemDataView), "Unknown type!");
    // For an unknown type the dump starts at the type and length words, 34 12 03 00, whereas BIN
    // above shows its data alone.
    EXPECT_EQ(Field().substr(0, 23), "0000:   34 12 03 00 61 ");
}

TEST_F(Viewer, ATextEditIsUpdatedAndSavedAsTyped) {
    SetEA(file, ".SUBJECT", "00fdff050048656c6c6f");
    SetEA(file, "OTHER", "00fdff0100");
    Open();
    Select(".SUBJECT");
    // Editing takes three steps: Edit opens the value and turns the button into Update, Update
    // takes the typed text over, and Save writes it to the file.
    Press(kItemEdit);
    EXPECT_EQ(Item(kItemEdit), "~Update");
    TypeOver("Quarterly figures");
    Press(kItemEdit);  // Update
    EXPECT_EQ(Item(kItemStatus), "Data updated and may now be saved.");
    Press(kItemSave);
    EXPECT_EQ(Item(kItemStatus), "Saved extended attribute .SUBJECT.");
    auto eas = StoredEAs(file);
    // Exactly the typed text, no line ends of the view; the other EA untouched.
    EXPECT_EQ(eas[".SUBJECT"], "00fdff1100" + std::string("517561727465726c792066696775726573"));
    EXPECT_EQ(eas["OTHER"], "00fdff0100");
    // A second Save has nothing to write.
    b.Answer({"~Ok"});
    Press(kItemSave);
    ASSERT_FALSE(b.boxes.empty());
    EXPECT_NE(b.boxes.back().text.find("No data change detected!"), std::string::npos);
}

TEST_F(Viewer, HexDigitsInsertAndDeleteChangeTheBytes) {
    SetEA(file, "BIN", "00feff020001ff");
    Open();
    Press(kItemEdit);
    // Two digits make one byte: 01 becomes 3f and the cursor moves on to ff. Insert then puts 00
    // before it, the letter g changes nothing, and three bytes 3f 00 ff are saved.
    TypeText("3f");
    ASSERT_TRUE(WaitIdle());
    PressKey(VK_INSERT);  // a zero byte before the second byte
    TypeText("g");        // no hex digit
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Item(kItemStatus), "Bad data!");
    Press(kItemEdit);  // Update
    Press(kItemSave);
    EXPECT_EQ(StoredEAs(file)["BIN"], "00feff03003f00ff");
}

TEST_F(Viewer, AnInsertedByteAloneIsAChangeThatUpdateAndSaveTake) {
    SetEA(file, "BIN", "00feff02000102");
    Open();
    Press(kItemEdit);
    // No digit is typed, so the insertion itself has to count as a change. It happens at the first
    // byte, hence 00 01 02 with length 3.
    PressKey(VK_INSERT);
    ASSERT_TRUE(WaitIdle());
    Press(kItemEdit);  // Update
    EXPECT_EQ(Item(kItemStatus), "Data updated and may now be saved.");
    Press(kItemSave);
    EXPECT_EQ(StoredEAs(file)["BIN"], "00feff0300000102");
}

TEST_F(Viewer, AMultiValueEAWithDataIsNotDeletedUnaskedThroughAnEmptyEntry) {
    // The third entry is empty; the EA holds two texts besides.
    SetEA(file, ".COMMENTS", "00dfff00000300fdff0300616263fdff02007879fdff0000");
    Open();
    // Entries count from zero, so 2 is the third and empty one.
    b.Call([&] { WinSendDlgItemMsg(dlg, kItemDataTypeList, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE)); });
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Field(), "");
    b.Answer({"~No"});
    Press(kItemDel);
    // The box must name the whole EA, since that is what Delete removes, not just the entry on
    // show.
    ASSERT_EQ(b.boxes.size(), 1u);
    EXPECT_NE(b.boxes[0].text.find("Delete extended attribute ->  .COMMENTS"), std::string::npos);
    EXPECT_EQ(StoredEAs(file).count(".COMMENTS"), 1u);
}

TEST_F(Viewer, DeleteAsksAndRemovesOnlyThatEA) {
    SetEA(file, "BIN", "00feff0400deadbeef");
    SetEA(file, "KEEP", "00fdff0100");
    Open();
    Select("BIN");
    // The same deletion is run twice, so that both answers are seen to work: No keeps the EA, Yes
    // removes it and refreshes list and count.
    b.Answer({"~No"});
    Press(kItemDel);
    EXPECT_EQ(StoredEAs(file).count("BIN"), 1u);
    b.Answer({"~Yes"});
    Press(kItemDel);
    auto eas = StoredEAs(file);
    EXPECT_EQ(eas.count("BIN"), 0u);
    EXPECT_EQ(eas["KEEP"], "00fdff0100");
    EXPECT_EQ(Lines(kItemEAList), (std::vector<std::string>{"KEEP"}));
    EXPECT_EQ(Item(kItemCount), "1");
}

TEST_F(Viewer, ACriticalOrShellEAIsAskedAboutTwice) {
    SetEA(file, ".ICONPOS", "00feff0100aa");
    Open();
    // The answers are used in order. Yes to the first box alone must not delete, because the
    // second No still keeps the EA.
    b.Answer({"~Yes", "~No"});
    Press(kItemDel);
    ASSERT_EQ(b.boxes.size(), 2u);
    EXPECT_NE(b.boxes[1].text.find("Failure of the file or WPS may occur!"), std::string::npos);
    EXPECT_EQ(StoredEAs(file).count(".ICONPOS"), 1u);
}

TEST_F(Viewer, AFileWithMoreThanAHundredEAsListsTheFirstHundred) {
    // More than the file system keeps beside one file: written through the
    // platform, which puts what does not fit into its side store.
    std::vector<tw::FeaEntry> entries;
    std::vector<std::string> names;
    // Type, length 1 and one letter, five bytes in all. Unlike the strings for SetEA(), this has
    // no flag byte in front.
    BYTE value[5] = {0xFD, 0xFF, 0x01, 0x00, 'A'};
    // Starting at 1000 gives the names equal length, so their alphabetical order is also their
    // numeric one.
    for (int i = 0; i < 120; ++i) names.push_back("EA" + std::to_string(1000 + i));
    for (const std::string& n : names) entries.push_back({n, value, 5, 0});
    tw::EaBuffer list = tw::BuildFeaList(entries);
    ASSERT_EQ(tw::WriteFeaList(file, list), NO_ERROR);
    Open();
    EXPECT_EQ(Item(kItemCount), "100");
    auto lines = Lines(kItemEAList);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
}

TEST_F(Viewer, AWriteToAFileHeldAgainstWritingFailsAndKeepsItsEAs) {
    SetEA(file, ".SUBJECT", "00fdff0100" "41");
    Open();
    Select(".SUBJECT");
    Press(kItemEdit);
    TypeOver("B");
    Press(kItemEdit);
    HFILE held = 0;
    ULONG action = 0;
    // Another handle that denies writing stands in for a program using the file, so the Save below
    // has to fail.
    ASSERT_EQ(DosOpen(file.c_str(), &held, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr), NO_ERROR);
    b.Answer({""});
    Press(kItemSave);
    // Closed before the checks, so that a failed assertion cannot leave the file held.
    DosClose(held);
    ASSERT_FALSE(b.boxes.empty());
    EXPECT_NE(b.boxes.back().text.find("EA write error!"), std::string::npos);
    EXPECT_EQ(StoredEAs(file)[".SUBJECT"], "00fdff010041");
    // Once the file is free again the same item is written.
    Press(kItemSave);
    // No second Update was pressed: the changed value survives the failed write and only needs
    // saving again.
    EXPECT_EQ(StoredEAs(file)[".SUBJECT"], "00fdff010042");
}

TEST_F(Viewer, TheWholeValueOfAMultiValueEAIsShownButNotEdited) {
    SetEA(file, ".COMMENTS", "00dfff00000300fdff0300616263fdff02007879fdff0000");
    Open();
    // The data length item also works as a button, which shows the entries together in the field.
    Press(kItemDataLength);
    EXPECT_NE(Field().find("abc"), std::string::npos);
    EXPECT_NE(Field().find("xy"), std::string::npos);
    Press(kItemEdit);
    // Edit is refused in this view, so the button keeps its first caption.
    EXPECT_EQ(Item(kItemStatus), "View mode!");
    EXPECT_EQ(Item(kItemEdit), "~Edit");
}

TEST_F(Viewer, AnAddedEAIsFilledInAndSaved) {
    SetEA(file, "KEEP", "00fdff0100");
    Open();
    // The Add EA dialog comes up: a name typed over the preset, OK.
    std::atomic<bool> added{false};
    // Press(kItemAdd) does not return while the Add EA dialog is up, so a second thread has to
    // fill it in. It starts first and waits until the dialog is visible.
    std::thread press([&] {
        WaitUntil([&] { return WinIsWindow(0, V().addDialogOpen) && WinIsWindowVisible(V().addDialogOpen); });
        HWND add = V().addDialogOpen;
        WinSetDlgItemText(add, 12052, "user.notes");
        // The typed name keeps the presets of the name picked last (.COMMENTS): Single is chosen.
        WinPostMsg(WinWindowFromID(add, 12070), BM_CLICK, MPVOID, MPVOID);
        // Both messages are posted to the same queue in this order, so Single is chosen before OK
        // is handled.
        WinPostMsg(add, WM_COMMAND, MPFROMSHORT(12082), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        added = true;
    });
    Press(kItemAdd);
    // The thread refers to local variables and has to end before they are read or go away.
    press.join();
    ASSERT_TRUE(added);
    // The name typed in lower case is stored in upper case.
    EXPECT_EQ(Lines(kItemEAList), (std::vector<std::string>{"KEEP", "USER.NOTES"}));
    EXPECT_EQ(Item(kItemEdit), "~Update");
    // The new EA is already open for editing and empty, so the text is typed without pressing Edit
    // or clearing the field.
    TypeText("remember");
    ASSERT_TRUE(WaitIdle());
    Press(kItemEdit);
    Press(kItemSave);
    EXPECT_EQ(StoredEAs(file)["USER.NOTES"], "00fdff0800" "72656d656d626572");
}

}  // namespace

namespace {

TEST_F(Viewer, AnIconIsShownAndEditedInTheIconEditorAlongPath) {
    eatest::Bytes icon = eatest::MonoIcon(32);
    // The same header as in the other fixtures, with the icon's size split into low and high byte.
    std::vector<BYTE> value = {0x00, 0xF9, 0xFF, BYTE(icon.size()), BYTE(icon.size() >> 8)};
    value.insert(value.end(), icon.begin(), icon.end());
    SetEA(file, ".ICON", Hex(value));
    // A stand-in for the icon editor, first on PATH: it rewrites the file it is given.
    std::string bin = b.dir + "/bin";
    std::filesystem::create_directories(bin);
    {
        // The inner block closes the stream, so the script is complete on disk and no longer open
        // for writing when it is run.
        std::ofstream script(bin + "/ICONEDIT.EXE");
        // The script records the file's access mode first, then replaces the content with EDITED
        // and notes the path it was given.
        script << "#!/bin/sh\nstat -c %a \"$1\" > " << b.dir << "/edited-mode\nprintf 'EDITED' > \"$1\"\necho \"$1\" > " << b.dir
               << "/edited-name\n";
    }
    chmod((bin + "/ICONEDIT.EXE").c_str(), 0755);
    // A copy is taken because setenv may invalidate the pointer from getenv, and the old value is
    // put back later.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    Open();
    EXPECT_EQ(Item(kItemDataView), "Icon data");
    EXPECT_TRUE(b.caller.Run([&] { return WinIsWindowVisible(WinWindowFromID(dlg, kItemIconButton)); }));
    // The icon button takes the place of the value field.
    EXPECT_FALSE(b.caller.Run([&] { return WinIsWindowVisible(WinWindowFromID(dlg, kItemValue)); }));
    Press(kItemEdit);
    // The editor runs on its own, so idle is not enough to wait for. Save becoming enabled shows
    // that the edited file was read back. PATH is restored only after that, as the search for the
    // editor depends on it.
    ASSERT_TRUE(WaitUntil([&] { return b.caller.Run([&] { return WinIsControlEnabled(dlg, kItemSave) != 0; }); }));
    setenv("PATH", path.c_str(), 1);
    Press(kItemSave);
    // The six bytes written by the script replace the icon, with the length word 0600, and no
    // Update was needed.
    EXPECT_EQ(StoredEAs(file)[".ICON"], "00f9ff0600" + Hex({'E', 'D', 'I', 'T', 'E', 'D'}));
    // The temporary file was the user's alone and is gone.
    EXPECT_EQ(twtest::ReadFile(b.dir + "/edited-mode"), "600\n");
    std::string name = twtest::ReadFile(b.dir + "/edited-name");
    ASSERT_FALSE(name.empty());
    // Drops the line end added by echo. With it the path would never exist and the last check
    // would pass for nothing.
    name.pop_back();
    EXPECT_NE(name.find("/IET"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(name));
}

}  // namespace
