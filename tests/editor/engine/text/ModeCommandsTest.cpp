// Text and hex, view and edit, the file lock, the code-page EA and the
// reload: with real files, a second process and the load thread.
#include "tests/os2/pm/demo/XvfbSession.h"
#include "tests/editor/engine/text/TextFixture.h"
#include "editor/engine/UndoRing.h"

namespace {

// Whether another process can open the file for writing now.
bool OthersCanWrite(const std::string& path) {
    // The probe asks for write access and denies others nothing, so a sharing refusal comes from
    // how the file is already held. It exits with 0 only when its open succeeded; a probe that
    // cannot start counts as unable to write.
    pid_t pid = xvfbtest::Spawn({LOCK_PROBE_PATH, path}, {}, "/dev/null");
    if (pid < 0) return false;
    return xvfbtest::WaitFor(pid, std::chrono::seconds(30)) == 0;
}

// Scripted answers of the save question and the outcome of the save.
struct SaveScript {
    // These are shared by all tests of the process, and Install resets only the counter. A test
    // that depends on an answer sets it first, and one that makes saves fail sets saves back to
    // true.
    static inline LONG answer = kAnswerNo;
    static inline bool saves = true;
    static inline int saved = 0;
    static void Install() {
        saved = 0;
        // The answer is read when the question is asked, so a test can change it between two
        // commands without installing the script again.
        Workers().QuerySaveBuffer = [](EditBuffer*, LONG) { return answer; };
        Workers().SaveFile = [](EditBuffer* buf, const std::string& name, BOOL) -> BOOL {
            // Counts attempts, not successes: a save that is told to fail still raises it, but
            // leaves the file and the Modified flag untouched.
            ++saved;
            if (!saves) return 0;
            std::string text(static_cast<size_t>(buf->TextLen), '\0');
            CopyTextOut(buf, 0, buf->TextLen, text.data());
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the save reports success and a test or a reload reads the file.
            std::ofstream(name, std::ios::binary) << text;
            buf->Modified = 0;
            return 1;
        };
    }
};

// A buffer tied to a real file with the same bytes. Load fills the buffer from memory, so the
// names and FileOnDisk are set by hand afterwards. The autosave file exists but is empty, which
// lets a test see whether a command deleted it.
struct FileWorld : TextWorld {
    std::string file, autosave;
    explicit FileWorld(const std::string& bytes = "line one\r\nline two\r\n") {
        file = WriteFile("text.txt", bytes);
        autosave = WriteFile("text.bka", "");
        Load(bytes);
        std::snprintf(buffer->FileName, sizeof buffer->FileName, "%s", file.c_str());
        std::snprintf(buffer->AutosaveName, sizeof buffer->AutosaveName, "%s", autosave.c_str());
        buffer->FileOnDisk = 1;
        qp::LoadThreadOptions() = qp::LoadOptions{};
        SaveScript::Install();
    }
    ~FileWorld() {
        // Runs before the destructor of TextWorld, while the buffer still exists. The handle is
        // zeroed after closing so that nothing later takes it for an open semaphore.
        if (buffer->LoadSem) DosCloseEventSem(buffer->LoadSem);
        buffer->LoadSem = 0;
    }
};

TEST(ReadOnly, AutoLockHoldsTheFileWhileEditingAndGivesItUpInViewMode) {
    FileWorld w;
    Settings().AutoLock = 1;
    // Starting in view mode makes the first toggle the one that enters editing and takes the lock;
    // the second gives it up again.
    w.buf()->ReadOnly = 1;
    ASSERT_EQ(w.Cmd(kToggleReadOnly), 1);
    EXPECT_EQ(w.buf()->ReadOnly, 0);
    EXPECT_EQ(w.buf()->Locked, 1);
    EXPECT_FALSE(OthersCanWrite(w.file)) << "a second process cannot write meanwhile";
    ASSERT_EQ(w.Cmd(kToggleReadOnly), 1);
    EXPECT_EQ(w.buf()->ReadOnly, 1);
    EXPECT_EQ(w.buf()->Locked, 0);
    EXPECT_EQ(w.main.BufReadOnly[0], 1);
    EXPECT_TRUE(OthersCanWrite(w.file));
    EXPECT_TRUE(w.services.Saw("SwitchModeMenus"));
    EXPECT_TRUE(w.services.Saw("StatusMessage Ctrl+Shift LMB click/space bar to (un)mark random lines."));
}

TEST(ReadOnly, NoDropsTheEditsByReloadingTheFile) {
    FileWorld w;
    w.Type("EDIT ");
    ASSERT_EQ(w.buf()->Modified, 1);
    SaveScript::answer = kAnswerNo;
    // The checks follow at once without a wait, so the command may return only after the load
    // thread has put the file's text back.
    ASSERT_EQ(w.Cmd(kToggleReadOnly), 1);
    EXPECT_EQ(w.buf()->ReadOnly, 1);
    EXPECT_EQ(w.Text(), "line one\r\nline two\r\n");
    EXPECT_EQ(w.buf()->Modified, 0);
    EXPECT_EQ(w.buf()->LoadingFile.load(), 0) << "the reload has ended";
    EXPECT_EQ(SaveScript::saved, 0);
    EXPECT_FALSE(std::filesystem::exists(w.autosave));
}

// Three answers in a row on the same edits: Yes with a failing save and Cancel both return 0 and
// stay in edit mode, and only Yes with a working save reaches view mode.
TEST(ReadOnly, AFailedSaveKeepsTheEditsInEditMode) {
    FileWorld w;
    w.Type("EDIT ");
    SaveScript::answer = kAnswerYes;
    SaveScript::saves = false;
    EXPECT_EQ(w.Cmd(kToggleReadOnly), 0);
    SaveScript::saves = true;
    EXPECT_EQ(SaveScript::saved, 1);
    EXPECT_EQ(w.buf()->ReadOnly, 0);
    EXPECT_EQ(w.buf()->Modified, 1);
    EXPECT_EQ(w.Text(), "EDIT line one\r\nline two\r\n");
    EXPECT_TRUE(std::filesystem::exists(w.autosave)) << "the autosave copy stays";
    SaveScript::answer = kAnswerCancel;
    EXPECT_EQ(w.Cmd(kToggleReadOnly), 0);
    EXPECT_EQ(w.buf()->ReadOnly, 0);
    SaveScript::answer = kAnswerYes;
    EXPECT_EQ(w.Cmd(kToggleReadOnly), 1);
    EXPECT_EQ(w.buf()->ReadOnly, 1);
    EXPECT_EQ(TextWorld::ReadFile(w.file), "EDIT line one\r\nline two\r\n") << "Yes saved it";
}

TEST(ReadOnly, WithoutASaveQuestionNothingChanges) {
    FileWorld w;
    // With edits pending and nobody to ask, the toggle must refuse: going on would either lose the
    // text or save it unasked.
    Workers().QuerySaveBuffer = nullptr;
    Workers().SaveFile = nullptr;
    w.Type("x");
    EXPECT_EQ(w.Cmd(kToggleReadOnly), 0);
    EXPECT_EQ(w.buf()->ReadOnly, 0);
    EXPECT_EQ(w.Text(), "xline one\r\nline two\r\n");
}

// With the save and its question of the engine itself.
TEST(ReadOnly, TheEnginesOwnSaveQuestionAndSave) {
    FileWorld w;
    // Has to come after the constructor of FileWorld, which installed the scripted save; the
    // default workers bring back the engine's own.
    Workers() = TextWorkers{};
    w.Type("SAVED ");
    w.dialogs.messageAnswers.push_back(kAnswerYes);
    ASSERT_EQ(w.Cmd(kToggleReadOnly), 1);
    EXPECT_TRUE(w.Asked("message: Window 1 - buffer 1 file not saved: File:\n" + w.file));
    EXPECT_EQ(w.buf()->ReadOnly, 1);
    EXPECT_EQ(w.buf()->Modified, 0);
    EXPECT_EQ(TextWorld::ReadFile(w.file), "SAVED line one\r\nline two\r\n");
    // Sort and translation ask their own dialogs, here cancelled.
    ASSERT_EQ(w.Cmd(kToggleReadOnly), 1);
    // The toggle before this needed no scripted answer, because the save had cleared Modified. It
    // returned to edit mode, so the two commands get as far as their dialogs.
    w.Cmd(kSortText);
    w.Cmd(kTranslateCodepage);
    EXPECT_TRUE(w.Asked("sort"));
    EXPECT_TRUE(w.Asked("translate"));
    EXPECT_EQ(w.Text(), "SAVED line one\r\nline two\r\n");
}

TEST(HexEdit, TwiceReturnsToTheSameOffsetWithTheBlocksLinesRecomputed) {
    FileWorld w("abc\r\ndef\r\nghi\r\n");
    w.Mark(1, 8);
    GoToOffset(&w.cursor, 6, 0, 1);
    ASSERT_EQ(w.Cmd(kToggleHexEdit), 1);
    ASSERT_EQ(w.cursor.Hexedit, 1);
    ASSERT_NE(w.main.HexViews[0], nullptr);
    EXPECT_EQ(w.main.HexViews[0]->TopOffset, 0);
    EXPECT_EQ(w.main.HexViews[0]->Pane, 1);
    // A wrong line number on purpose: the 1 and 2 expected below can come only from recomputing
    // the lines out of the offsets when hex mode is left.
    w.cursor.BlockBegin.line = w.cursor.BlockEnd.line = 99;
    ASSERT_EQ(w.Cmd(kToggleHexEdit), 1);
    EXPECT_EQ(w.cursor.Hexedit, 0);
    EXPECT_EQ(w.main.HexViews[0], nullptr) << "the hex view exists only in hex mode";
    EXPECT_EQ(w.cursor.CursorOffset, 6);
    EXPECT_EQ(w.cursor.BlockBegin.offset, 1);
    EXPECT_EQ(w.cursor.BlockEnd.offset, 8);
    EXPECT_EQ(w.cursor.BlockBegin.line, 1);
    EXPECT_EQ(w.cursor.BlockEnd.line, 2);
    EXPECT_TRUE(w.services.Saw("PlaceEditWindow"));
}

TEST(HexEdit, ModifiedHexContentIsSavedOrReloadedAndAFailedSaveStaysInHex) {
    FileWorld w("\x01\x02\x03");
    // Load is given no file type here, so the buffer is marked as non-text by hand. That mark is
    // why leaving hex mode ends in view mode.
    w.buf()->FileIsHex = 1;
    w.buf()->IsText = 0;
    w.Cmd(kToggleHexEdit);
    w.Edit(kTypedChar, 'A', 'A');
    ASSERT_EQ(w.buf()->Modified, 1);
    SaveScript::answer = kAnswerYes;
    SaveScript::saves = false;
    EXPECT_EQ(w.Cmd(kToggleHexEdit), 0);
    SaveScript::saves = true;
    EXPECT_EQ(w.cursor.Hexedit, 1);
    EXPECT_EQ(w.buf()->Modified, 1);
    SaveScript::answer = kAnswerNo;
    // The same edit is still pending after the failed save, so the question comes again. No drops
    // the typed "A" by reading the file, which the failed save never touched.
    EXPECT_EQ(w.Cmd(kToggleHexEdit), 1);
    EXPECT_EQ(w.cursor.Hexedit, 0);
    EXPECT_EQ(w.Text(), "\x01\x02\x03") << "No reloads the file";
    EXPECT_EQ(w.buf()->ReadOnly, 1) << "non-text content is shown in view mode";
}

TEST(FileLock, LocksAndUnlocksAndReportsAFailure) {
    FileWorld w;
    ASSERT_EQ(w.Cmd(kToggleFileLock), 1);
    EXPECT_EQ(w.buf()->Locked, 1);
    EXPECT_TRUE(w.services.Saw("SetMenuItemChecked 2164 1"));
    EXPECT_TRUE(w.services.Saw("StatusMessage File is locked."));
    EXPECT_FALSE(OthersCanWrite(w.file));
    w.Cmd(kToggleFileLock);
    EXPECT_EQ(w.buf()->Locked, 0);
    EXPECT_TRUE(w.services.Saw("SetMenuItemChecked 2164 0"));
    EXPECT_TRUE(OthersCanWrite(w.file));
    // With the file gone there is nothing to open, so the lock must fail. It is removed while
    // unlocked, so the next toggle tries to lock and not to unlock.
    std::filesystem::remove(w.file);
    w.Cmd(kToggleFileLock);
    EXPECT_EQ(w.buf()->Locked, 0);
    EXPECT_TRUE(w.Asked("message: File lock error: Lock error:\n" + w.file + "\nError "));
}

TEST(CodepageEA, WrittenOnYesAndSeenByGetfattr) {
    FileWorld w;
    w.view.CodePage = 850;
    w.dialogs.messageAnswers.push_back(kAnswerNo);
    // No and Cancel both write nothing but differ in the result: No returns 1 and lets a caller go
    // on, Cancel returns 0.
    EXPECT_EQ(w.Cmd(kAddCodepageEA), 1);
    EXPECT_TRUE(w.Asked("message: Create CodePage Extended Attribute: \nCreate .CODEPAGE EA [850] for this file?\n\n"));
    w.dialogs.messageAnswers.push_back(kAnswerCancel);
    EXPECT_EQ(w.Cmd(kAddCodepageEA), 0);
    w.dialogs.messageAnswers.push_back(kAnswerYes);
    EXPECT_EQ(w.Cmd(kAddCodepageEA), 1);
    std::string out = w.Path("getfattr.out");
    // The pattern "-" lists attributes of every namespace, where getfattr by default shows only
    // those under "user.". The hex form makes the byte order visible.
    pid_t pid = xvfbtest::Spawn({"getfattr", "-d", "-e", "hex", "-m", "-", w.file}, {}, out);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(xvfbtest::WaitFor(pid, std::chrono::seconds(30)), 0);
    std::string dump = TextWorld::ReadFile(out);
    EXPECT_NE(dump.find(".CODEPAGE="), std::string::npos) << dump;
    EXPECT_NE(dump.find("5203"), std::string::npos) << "850 is 0x352, stored low byte first: " << dump;
    // A file that is not there refuses the EA: a message, nothing else.
    std::filesystem::remove(w.file);
    w.dialogs.messageAnswers.push_back(kAnswerYes);
    // Forgets the messages of the earlier calls, so the status text checked below can only stem
    // from this failed write.
    w.services.Clear();
    w.Cmd(kAddCodepageEA);
    EXPECT_TRUE(w.services.Saw("StatusMessage The .CODEPAGE EA could not be written."));
}

TEST(Reload, ReloadInPlaceWaitsForTheWholeFile) {
    std::string big;
    for (int i = 0; i < 200000; ++i) big += "line " + std::to_string(i) + "\r\n";
    FileWorld w("small");
    TextWorld::ReadFile(w.file);
    // The file grows behind the buffer's back to 2,488,890 bytes while the buffer still holds
    // "small", so a reload that returned early would show in the length.
    std::ofstream(w.file, std::ios::binary) << big;
    w.buf()->ReadOnly = 1;
    w.buf()->ViewWrap = 1;
    ASSERT_EQ(w.Cmd(kToggleSmartWrapLines), 1);
    EXPECT_EQ(w.buf()->TextLen, static_cast<LONG>(big.size()));
    // 200000 lines each end in a line break, and the empty line after the last one counts too.
    EXPECT_EQ(w.buf()->Lines, 200001);
    EXPECT_EQ(w.buf()->Reloaded, 1);
    EXPECT_EQ(w.cursor.CursorOffset, 0) << "the cursor starts anew";
}

TEST(WriteBlock, TheBlockToANamedFileAndWithoutABlockTheSave) {
    FileWorld w;
    w.Mark(0, 8);
    std::string target = w.Path("block.txt");
    w.dialogs.fileNames.push_back(target);
    w.Cmd(kWriteBlock);
    EXPECT_EQ(TextWorld::ReadFile(target), "line one");
    EXPECT_TRUE(w.Asked("file: Save block to file"));
    ClearBlock(&w.cursor);
    // The cursor goes to the start so that "new " stands before the first line. With no block
    // left, the same command saves the whole buffer under its own name.
    GoToOffset(&w.cursor, 0, 0, 1);
    w.Type("new ");
    w.Cmd(kWriteBlock);
    EXPECT_EQ(SaveScript::saved, 1);
    EXPECT_EQ(TextWorld::ReadFile(w.file), "new line one\r\nline two\r\n");
}

TEST(WriteBlock, WritingABlockElsewhereLeavesTheBuffersOwnLockAlone) {
    FileWorld w;
    ASSERT_EQ(w.Cmd(kToggleFileLock), 1);
    ASSERT_EQ(w.buf()->Locked, 1);
    // Kept for comparison, since Locked alone would not show that the file had been closed and
    // opened again under another handle.
    HFILE lock = w.buf()->hFile;
    Settings().SaveBak = 1;
    // The target exists already, so with SaveBak set the write first has to keep its old content
    // as other.bak. That backup step must work on the target and not on the buffer's own file.
    std::string target = w.WriteFile("other.txt", "old other");
    w.Mark(0, 8);
    w.dialogs.fileNames.push_back(target);
    w.Cmd(kWriteBlock);
    EXPECT_EQ(TextWorld::ReadFile(target), "line one");
    EXPECT_EQ(TextWorld::ReadFile(w.Path("other.bak")), "old other");
    EXPECT_EQ(w.buf()->Locked, 1);
    EXPECT_EQ(w.buf()->hFile, lock) << "the backup of another file keeps the buffer's lock";
    EXPECT_FALSE(OthersCanWrite(w.file));
    // Onto its own locked file the write is refused and reported.
    w.dialogs.fileNames.push_back(w.file);
    // The buffer's own lock stands in the way even within this process, and the old content must
    // survive the refused write.
    w.Cmd(kWriteBlock);
    EXPECT_EQ(TextWorld::ReadFile(w.file), "line one\r\nline two\r\n");
    EXPECT_TRUE(w.Asked("message: File save error: Error saving:\n" + w.file));
}

}  // namespace
