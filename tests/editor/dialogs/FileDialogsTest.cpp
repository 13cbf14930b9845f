// The file dialogs over a running editor: the start path of the shared
// record, the start text of chosen names, the default extension, the
// directory rule, files loaded through the real dialog, and Save As with
// its questions over an existing file: read-only, held by another program,
// a folder, a new name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "tests/editor/dialogs/DialogSession.h"
#include "editor/startup/EditorState.h"
#include "editor/dialogs/FileDialogs.h"
#include "editor/dialogs/MessageDialog.h"

namespace {

// Binary mode keeps CR LF as it is in the file. A file that cannot be opened gives an empty
// string, so a test may poll a file that has not been written yet.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using os2::pmtest::PressKey;
using os2::pmtest::TypeText;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;
using qptest::DialogSession;

// The last part is cut off, but a root keeps its backslash: "C:\FILE" gives "C:\", since "C:"
// alone would mean the drive's current directory. A bare share name and a path relative to a
// drive, such as "C:A\B", come back unchanged.
TEST(FileDialogNames, TheDirectoryRule) {
    struct Case {
        const char *path, *dir;
    };
    const Case cases[] = {{"C:\\DIR\\FILE.TXT", "C:\\DIR"}, {"C:\\FILE", "C:\\"},     {"C:\\", "C:\\"},
                          {"\\\\SERVER\\SHARE", "\\\\SERVER\\SHARE"}, {"C:A\\B", "C:A\\B"}, {"C:\\a\\b\\c", "C:\\a\\b"}};
    for (const Case& c : cases) EXPECT_EQ(DirectoryOf(c.path), c.dir) << c.path;
}

// The list has a blank in front, between and behind the names, and a name is quoted only if it
// contains a blank. A name with a quote in it could not be told apart from the quoting, so it goes
// to the refused list while the others are kept. No names give an empty text without the framing
// blanks.
TEST(FileDialogNames, TheStartTextQuotesBlanksAndRefusesQuotes) {
    std::vector<std::string> refused;
    EXPECT_EQ(StartTextOf({"C:\\my files\\a b.txt", "C:\\c.txt"}, &refused), " \"C:\\my files\\a b.txt\" C:\\c.txt ");
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(StartTextOf({"C:\\bad\"name.txt", "C:\\ok.txt"}, &refused), " C:\\ok.txt ");
    EXPECT_EQ(refused, std::vector<std::string>{"C:\\bad\"name.txt"});
    EXPECT_EQ(StartTextOf({}, nullptr), "");
}

TEST(FileDialogNames, TheDefaultExtensionGoesOnANameWithoutAPoint) {
    quillpad::IniSettings& ini = quillpad::Ini();
    std::strcpy(ini.extensionNames[1], ".TXT");
    std::strcpy(ini.extensionNames[3], ".CPP");
    // DefExtension is an index into extensionNames, so 1 selects ".TXT" and 3 selects ".CPP".
    quillpad::Settings().DefExtension = 1;
    EXPECT_EQ(WithDefaultExtension("C:\\work\\notes"), "C:\\work\\notes.TXT");
    EXPECT_EQ(WithDefaultExtension("C:\\work.d\\notes"), "C:\\work.d\\notes.TXT") << "a point in a folder counts not";
    EXPECT_EQ(WithDefaultExtension("C:\\work\\notes.md"), "C:\\work\\notes.md");
    quillpad::Settings().DefExtension = 3;
    EXPECT_EQ(WithDefaultExtension("C:\\x"), "C:\\x.CPP");
    quillpad::Settings().DefExtension = 0;
    EXPECT_EQ(WithDefaultExtension("C:\\x"), "C:\\x") << "the empty first entry: no extension";
    // The settings are shared by the process, so the index does not stay at the empty entry for
    // later tests.
    quillpad::Settings().DefExtension = 1;
}

// Each test starts with one main window showing work/a.txt. The dialogs are modal, so most tests
// run them through s.Async and work the dialog from the test thread, then collect the answer with
// result.get().
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(s.dir + "/work");
        a = s.Write("work/a.txt", "alpha\r\n");
        s.Start(a);
        ASSERT_NE(s.MainAt(0), nullptr);
    }
    // Waits for the file dialog and gives its entry field a name, then Enter.
    void ChooseTyped(const std::string& name) {
        HWND dlg = s.WaitForDialog(DID_FILE_DIALOG);
        ASSERT_NE(dlg, HWND(0));
        // Text and focus are set in one run on the window thread, so the Enter that follows meets
        // the entry field with the complete name in it.
        s.pm.Run([&] {
            WinSetDlgItemText(dlg, DID_FILENAME_ED, name.c_str());
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_FILENAME_ED));
        });
        PressKey(VK_ENTER);
    }
    DialogSession s;
    std::string a;
};

// The last file name comes first, then LastDir, then the home directory. A name of "*" counts as
// no name, so that row falls through to LastDir. A root such as "D:\" gets just the star and no
// second backslash, and with nothing to go on the path stays empty.
TEST_F(FileDialogs, TheStartPathComesFromTheLastNameLastDirOrHome) {
    const std::string work = s.Drive("work");
    const std::string gone = s.Drive("gone") + "\\x.txt";
    struct Case {
        std::string full, lastDir, home, start;
    };
    const Case cases[] = {
        {a, "", "", work + "\\*"},             // the last name's folder
        {gone, "", "", gone},                    // a removed folder: the name as it was
        {"", "D:\\", "", "D:\\*"},               // LastDir of a drive root
        {"*", work, "", work + "\\*"},           // LastDir of a folder
        {"", "", "C:\\home", "C:\\home\\*"},     // the home directory
        {"", "", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FileDialogStartPath(c.full, c.lastDir, c.home), c.start) << c.full << "|" << c.lastDir;
}

TEST_F(FileDialogs, LoadFilesOpensTwoChosenFilesOneWithABlank) {
    std::string blank = s.Write("work/with blank.txt", "blank\r\n");
    std::string b = s.Write("work/b.txt", "bravo\r\n");
    // The home directory has to be a drive path here; with any other kind the load ends in a
    // message box, as the next test shows.
    std::strcpy(s.app->szHomeDir, s.Drive("").c_str());
    quillpad::Ini().lastDir = s.Drive("work");  // the first dialog after a start begins in LastDir
    // An old name in the record would win over LastDir, so it is emptied first.
    FileDialogRecord().szFullFile[0] = 0;
    auto result = s.Async([&] { return LoadFilesDialog(s.MainAt(0)); });
    HWND dlg = s.WaitForDialog(DID_FILE_DIALOG);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(dlg, FID_TITLEBAR)), "Load File(s)");
    // The dialog works on the one shared record itself, not on a copy, so the flags and names the
    // tests read there are the live ones.
    EXPECT_EQ(s.pm.Run([&] { return WinQueryWindowPtr(dlg, QWL_USER); }), static_cast<PVOID>(&FileDialogRecord()));
    EXPECT_TRUE(FileDialogRecord().fl & FDS_MULTIPLESEL);
    s.pm.Run([&] {
        HWND list = WinWindowFromID(dlg, DID_FILES_LB);
        for (const char* name : {"with blank.txt", "b.txt"}) {
            LONG i = LONGFROMMR(WinSendMsg(list, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP(name)));
            WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
        }
        // The entry field is emptied and the list gets the focus, so Enter takes the two selected
        // files and not a typed name.
        WinSetDlgItemText(dlg, DID_FILENAME_ED, "");
        WinSetFocus(HWND_DESKTOP, list);
    });
    WaitIdle();
    PressKey(VK_ENTER);
    EXPECT_EQ(result.get(), DID_OK);
    // The file from SetUp and the two chosen ones. The wait allows for loading that goes on after
    // the dialog has returned.
    ASSERT_TRUE(WaitUntil([&] { return s.MainAt(0)->BufCount == 3; }));
    std::vector<std::string> names;
    for (LONG i = 0; i < 3; ++i) names.push_back(s.Buffer(0, i)->FileName);
    EXPECT_NE(std::find(names.begin(), names.end(), blank), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), b), names.end());
    EXPECT_EQ(quillpad::Ini().lastDir, s.Drive("work"));
}

TEST_F(FileDialogs, AHomeDirectoryThatIsNoDrivePathSaysWhyNothingOpens) {
    std::strcpy(s.app->szHomeDir, "/home/someone");
    // The hook stands in for the dialog: it fills in the name and returns true for a file chosen.
    // The message box is then the first window to appear.
    FileDialogHook() = [&](const std::string&, const std::string&, std::string* name) {
        *name = s.Drive("work/a.txt");
        return true;
    };
    auto result = s.Async([&] { return LoadFilesDialog(s.MainAt(0)); });
    HWND box = s.WaitForDialog(kMessageDialogId);
    ASSERT_NE(box, HWND(0));
    EXPECT_NE(s.ItemText(box, kMessageText).find("is not a drive path"), std::string::npos);
    s.Command(box, kMessageOk);
    // The answer is still DID_OK, because a file was chosen. A caller cannot tell from it that a
    // file was opened.
    EXPECT_EQ(result.get(), DID_OK);
}

TEST_F(FileDialogs, SaveAsANewNameWithoutAPointAddsTheDefaultExtension) {
    std::strcpy(quillpad::Ini().extensionNames[1], ".TXT");
    quillpad::Settings().DefExtension = 1;
    // SaveAsDialog settles the name and answers TRUE or FALSE; the name is left in the shared
    // record for the caller to use.
    auto result = s.Async([&] { return SaveAsDialog(s.MainAt(0), kSaveAsTitle); });
    HWND dlg = s.WaitForDialog(DID_FILE_DIALOG);
    // The record may be read as soon as the dialog is up, since it is filled in before the dialog
    // is shown.
    EXPECT_EQ(std::string(FileDialogRecord().szFullFile), a) << "the buffer's name is proposed";
    EXPECT_FALSE(FileDialogRecord().fl & FDS_MULTIPLESEL) << "a Save names one file";
    EXPECT_TRUE(FileDialogRecord().fl & FDS_OPEN_DIALOG);
    (void)dlg;
    ChooseTyped(s.Drive("work/newname"));
    EXPECT_EQ(result.get(), TRUE);
    EXPECT_EQ(std::string(FileDialogRecord().szFullFile), s.Drive("work/newname") + ".TXT");
    EXPECT_FALSE(std::filesystem::exists(s.dir + "/work/newname.TXT")) << "the dialog writes nothing";
}

// The keys of "QUILLPAD.KBD": Shift+F3 (SaveAs) asks for a name and saves
// the buffer under it; F4 (OpenFile) without the file manager asks for files
// to load.
TEST_F(FileDialogs, TheSaveAsAndOpenFileKeysRunTheirDialogs) {
    // With a file manager window present F4 would not take the path tested here, so the test stops
    // if there is one.
    ASSERT_EQ(quillpad::Editor().hwndManager, HWND(0));
    // Keys go to the window with the focus, and the key table is applied in the edit window. The
    // same is done again before F4, because the save dialog has had the focus in between.
    s.pm.Run([&] { WinSetFocus(HWND_DESKTOP, s.Edit(0, 0)->hWndClient); });
    WaitIdle();
    PressKey(VK_F3, /*shift=*/true);
    HWND dlg = s.WaitForDialog(DID_FILE_DIALOG);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(dlg, FID_TITLEBAR)), "Save file as");
    ChooseTyped(s.Drive("work/copy.txt"));
    // Here the key's command does the saving once the dialog has closed, so the file is polled for
    // until its content is complete.
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(s.dir + "/work/copy.txt") == "alpha\r\n"; })) << "saved under the new name";
    EXPECT_EQ(std::string(s.Buffer(0, 0)->FileName), s.Drive("work/copy.txt"));

    std::string b = s.Write("work/b.txt", "bravo\r\n");
    std::strcpy(s.app->szHomeDir, s.Drive("").c_str());
    s.pm.Run([&] { WinSetFocus(HWND_DESKTOP, s.Edit(0, 0)->hWndClient); });
    WaitIdle();
    PressKey(VK_F4);
    dlg = s.WaitForDialog(DID_FILE_DIALOG);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(dlg, FID_TITLEBAR)), "Load File(s)");
    ChooseTyped(b);
    ASSERT_TRUE(WaitUntil([&] { return s.MainAt(0)->BufCount == 2; }));
    EXPECT_EQ(std::string(s.Buffer(0, 1)->FileName), b);
}

TEST_F(FileDialogs, SaveAsCancelledSavesNothing) {
    auto result = s.Async([&] { return SaveAsDialog(s.MainAt(0), kSaveAsTitle); });
    // The dialog has to be up before Esc is sent, or the key would go to the edit window.
    s.WaitForDialog(DID_FILE_DIALOG);
    PressKey(VK_ESC);
    EXPECT_EQ(result.get(), FALSE);
}

// Yes returns TRUE and Cancel returns FALSE straight away. No leads to a second question, whether
// to close the buffer's file, and returns FALSE with either answer. The closing row must stay
// last, because it takes away the edit window that the other rows need.
TEST_F(FileDialogs, SaveAsOverAnExistingFileAsksAndNoOffersToClose) {
    std::string ro = s.Write("work/readonly.txt", "keep\r\n");
    ASSERT_EQ(chmod((s.dir + "/work/readonly.txt").c_str(), 0444), 0);
    struct Case {
        USHORT answer, second;  // the buttons pressed; second 0: no second question
        BOOL result;
        bool closes;
    };
    const Case cases[] = {
        {kMessageYes, 0, TRUE, false},
        {kMessageCancel, 0, FALSE, false},
        {kMessageNo, kMessageNo, FALSE, false},
        {kMessageNo, kMessageYes, FALSE, true},
    };
    for (const Case& c : cases) {
        auto result = s.Async([&] { return SaveAsDialog(s.MainAt(0), kSaveAsTitle); });
        ChooseTyped(ro);
        HWND box = s.WaitForDialog(kMessageDialogId);
        ASSERT_NE(box, HWND(0));
        EXPECT_EQ(os2::pmtest::WindowText(box), "File exists");
        EXPECT_EQ(s.ItemText(box, kMessageText), "File:\n" + ro + "\nis an existing file.\n\nDo you want to overwrite it?");
        s.Command(box, c.answer);
        if (c.second) {
            // Both questions use the same dialog id, so the id alone could still find the first
            // box. The title tells that the second one is up.
            ASSERT_TRUE(WaitUntil([&] {
                HWND q = qptest::ShownDialog(kMessageDialogId);
                return q && os2::pmtest::WindowText(q) == "Quillpad Query";
            }));
            HWND q = qptest::ShownDialog(kMessageDialogId);
            // This asks about the file being edited, not about the existing file named for the
            // save.
            EXPECT_EQ(s.ItemText(q, kMessageText), "Close this file?\n\n" + a + "?");
            s.Command(q, c.second);
        }
        EXPECT_EQ(result.get(), c.result) << c.answer << "/" << c.second;
        WaitIdle();
        if (c.closes) {
            // Closing the last edit window may also take the main window with it, so either state
            // counts as closed.
            EXPECT_TRUE(WaitUntil([&] { return s.MainAt(0) == nullptr || s.MainAt(0)->EWndCount == 0; }));
        }
    }
    // Yes alone must not touch the file either: the dialog only asks, and the writing is left to
    // its caller.
    EXPECT_EQ(ReadBytes(s.dir + "/work/readonly.txt"), "keep\r\n");
}

// The file is held by a real second process. Two pipes keep the two in step: the holder reports on
// its output when it has the file, and the end of its input tells it to finish.
TEST_F(FileDialogs, SaveAsOverAFileHeldByAnotherProgramAsksToo) {
    std::string held = s.Write("work/held.txt", "held\r\n");
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // The child must drop its copy of the write end. Otherwise its input would never end, even
        // after the test closes its own side.
        close(in[1]);
        close(out[0]);
        execl(QP_HOLD_FILE_PATH, QP_HOLD_FILE_PATH, held.c_str(), nullptr);
        // Reached only if the program could not be started. _exit leaves without running the
        // parent's exit handlers in the copied process.
        _exit(127);
    }
    close(in[0]);
    // With this end closed here, a holder that dies early ends the read below with 0 bytes instead
    // of blocking the test.
    close(out[1]);
    // At most 4 of the 8 zeroed bytes are filled, so the text is terminated for the comparison.
    char said[8] = {};
    ASSERT_GT(read(out[0], said, 4), 0);
    ASSERT_STREQ(said, "held");
    auto result = s.Async([&] { return SaveAsDialog(s.MainAt(0), kSaveAsTitle); });
    ChooseTyped(held);
    HWND box = s.WaitForDialog(kMessageDialogId);
    ASSERT_NE(box, HWND(0));
    EXPECT_EQ(os2::pmtest::WindowText(box), "File exists") << "a held file is an existing file";
    s.Command(box, kMessageCancel);
    EXPECT_EQ(result.get(), FALSE);
    // The end of input releases the holder. It has to come before waitpid, which would otherwise
    // wait for a process that is itself waiting.
    close(in[1]);
    int status = 0;
    waitpid(child, &status, 0);
    close(out[0]);
}

TEST_F(FileDialogs, SaveAsOntoAFolderRefuses) {
    std::filesystem::create_directories(s.dir + "/work/sub.d");
    // The dialog itself opens a folder that is typed; a name that became a
    // folder after the choice is refused by the check.
    FileDialogHook() = [&](const std::string&, const std::string&, std::string* name) {
        *name = s.Drive("work/sub.d");
        return true;
    };
    auto result = s.Async([&] { return SaveAsDialog(s.MainAt(0), kSaveBlockTitle); });
    HWND box = s.WaitForDialog(kMessageDialogId);
    ASSERT_NE(box, HWND(0));
    EXPECT_EQ(s.ItemText(box, kMessageText), "File:\n" + s.Drive("work/sub.d") + "\nis a directory.");
    s.Command(box, kMessageOk);
    // The box offers no way to go on, so OK ends the save with FALSE.
    EXPECT_EQ(result.get(), FALSE);
}

TEST_F(FileDialogs, ALoadRequestStartsInItsFolderAndTheDialogIsRefusedWhileAnotherRuns) {
    // Set before the dialog opens, because the font is applied to the controls as the dialog is
    // built.
    std::strcpy(s.ini->szDlgFont, "10.Courier");
    auto result = s.Async([&] {
        std::string name;
        // Only the folder of the proposed name is used: the entry field starts with "*" and the
        // list shows what is in work.
        bool chosen = RunLoadFileDialog(s.MainAt(0), kLoadFileTitle, s.Drive("work/a.txt"), &name);
        return chosen ? name : std::string("cancelled");
    });
    HWND dlg = s.WaitForDialog(DID_FILE_DIALOG);
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(s.ItemText(dlg, DID_FILENAME_ED), "*") << "the proposed name's folder";
    auto items = s.pm.Run([&] { return LONGFROMMR(WinSendDlgItemMsg(dlg, DID_FILES_LB, LM_QUERYITEMCOUNT, MPVOID, MPVOID)); });
    EXPECT_EQ(items, 1) << "a.txt in work";
    char font[32] = {};
    ULONG found = 0;
    // QPF_NOINHERIT restricts the query to the control itself. A font set on the dialog alone
    // would not be found, so this proves it was set on the entry field.
    WinQueryPresParam(s.Item(dlg, DID_FILENAME_ED), PP_FONTNAMESIZE, 0, &found, sizeof font, font, QPF_NOINHERIT);
    EXPECT_STREQ(font, "10.Courier") << "the file manager's dialog font on every control";
    // Another file dialog meanwhile is not shown.
    EXPECT_EQ(s.pm.Run([&] { return RunFileDialog(s.MainAt(0), kLoadFileTitle); }), DID_CANCEL);
    s.pm.Run([&] { WinSetDlgItemText(dlg, DID_FILENAME_ED, "a.txt"); });
    PressKey(VK_ENTER);
    // The short name typed is completed with the dialog's current folder.
    EXPECT_EQ(result.get(), s.Drive("work/a.txt"));
}

}  // namespace
