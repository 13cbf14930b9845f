// Saving a buffer: the text, the backup names, the EAs, the lock, and every
// way a save can fail without touching the file on disk.
#include <sys/wait.h>
#include <unistd.h>
#include "tests/editor/engine/save/SaveFixture.h"
#include "editor/engine/save/FileNames.h"
#include "editor/engine/save/QuerySave.h"
#include "editor/engine/save/Autosave.h"
#include "editor/engine/UndoRing.h"
#include "tarncore/EaAccess.h"

namespace {

// Runs a command through the shell and returns what it prints. The exit status is dropped and a
// failed popen gives an empty string, so callers add 2>&1 to see a tool's error text in the test's
// message.
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST(SaveNames, ReplaceTheExtensionOfTheLastComponentOnly) {
    struct Case {
        const char* name;
        const char* backup;
        const char* autosave;
        const char* sortWork;
    } cases[] = {
        {"C:\\X\\a.txt", "C:\\X\\a.bak", "C:\\X\\a.bka", "C:\\X\\a.srt"},
        {"C:\\X\\NOTES", "C:\\X\\NOTES.bak", "C:\\X\\NOTES.bka", "C:\\X\\NOTES.srt"},
        {"C:\\proj.v2\\readme", "C:\\proj.v2\\readme.bak", "C:\\proj.v2\\readme.bka", "C:\\proj.v2\\readme.srt"},
        {"/home/u/.profile", "/home/u/.profile.bak", "/home/u/.profile.bka", "/home/u/.profile.srt"},
        {"/home/u/archive.tar.gz", "/home/u/archive.tar.bak", "/home/u/archive.tar.bka", "/home/u/archive.tar.srt"},
        {"a.b/c", "a.b/c.bak", "a.b/c.bka", "a.b/c.srt"},
        {"C:.x", "C:.x.bak", "C:.x.bka", "C:.x.srt"},
        {"plain", "plain.bak", "plain.bka", "plain.srt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qp::BackupNameOf(c.name), c.backup) << c.name;
        EXPECT_EQ(qp::OldBackupNameOf(c.name), std::string(c.backup) + "old") << c.name;
        EXPECT_EQ(qp::FirstAutosaveNameOf(c.name), c.autosave) << c.name;
        EXPECT_EQ(qp::SortWorkNameOf(c.name), c.sortWork) << c.name;
    }
    // Case and the direction of slashes do not matter when names are compared, but a trailing
    // space does.
    EXPECT_TRUE(qp::SameFileName("C:\\X\\A.TXT", "c:/x/a.txt"));
    EXPECT_FALSE(qp::SameFileName("a.txt", "a.txt "));
}

TEST(Save, WritesTheTextAndStartsAfresh) {
    FileWorld w;
    w.OpenNew("a.txt", "old text\r\n");
    w.SetText("new text\r\nsecond\r\n");
    // Makes sure there is something to undo, so that the false after the save shows that the save
    // cleared it.
    ASSERT_TRUE(CanUndo(w.buf()));
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(w.ReadFile("a.txt"), "new text\r\nsecond\r\n");
    EXPECT_EQ(w.buf()->Modified, 0);
    EXPECT_FALSE(CanUndo(w.buf()));
    EXPECT_EQ(w.buf()->UndoCapacity, 1000);
    EXPECT_EQ(w.buf()->UndoLost, 0);
    EXPECT_EQ(w.services.statusTexts.back(), "Saved " + w.Path("a.txt"));
    ASSERT_EQ(w.opsLog.size(), 1u);
    // The log counts windows and buffers from 1, while the code counts from 0.
    EXPECT_EQ(w.opsLog[0], "InfoMsg: Quillpad[1] saved buffer 1.  [" + w.Path("a.txt") + "]");
    // Nothing but the file is left in the folder.
    EXPECT_EQ(w.Names(), std::vector<std::string>{"a.txt"});
}

TEST(Save, AnEmptyTextWritesAnEmptyFile) {
    FileWorld w;
    w.OpenNew("a.txt", "something");
    w.SetText("");
    ASSERT_TRUE(w.Save());
    EXPECT_TRUE(w.Exists("a.txt"));
    EXPECT_EQ(w.ReadFile("a.txt"), "");
}

// Only one older version is kept: the second save puts version 1 in a.bak, and version 0 is gone.
TEST(Save, BackupKeepsThePreviousVersion) {
    FileWorld w;
    Settings().SaveBak = 1;
    w.OpenNew("a.txt", "version 0");
    w.SetText("version 1");
    ASSERT_TRUE(w.Save());
    w.SetText("version 2");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(w.ReadFile("a.txt"), "version 2");
    EXPECT_EQ(w.ReadFile("a.bak"), "version 1");
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"a.bak", "a.txt"}));
}

// The backup name of a.bak would be a.bak again, the very file being written, so the older text
// goes to a.bakold.
TEST(Save, SavingTheBackupItselfKeepsItsOlderVersionAsBakold) {
    FileWorld w;
    Settings().SaveBak = 1;
    w.OpenNew("a.bak", "older");
    w.SetText("newer");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(w.ReadFile("a.bak"), "newer");
    EXPECT_EQ(w.ReadFile("a.bakold"), "older");
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"a.bak", "a.bakold"}));
}

TEST(Save, BackupsOfDottedFoldersDotfilesAndBareNamesStayBesideTheirFile) {
    struct Case {
        const char* folder;
        const char* name;
        const char* backup;
    } cases[] = {
        {"proj.v2", "readme", "readme.bak"},
        {"", ".profile", ".profile.bak"},
        {"", "NOTES", "NOTES.bak"},
        {"x.y.z", "a.b.c", "a.b.bak"},
    };
    for (const Case& c : cases) {
        // A new world per case gives each its own folder, so the listings and backups of one case
        // cannot satisfy another.
        FileWorld w;
        Settings().SaveBak = 1;
        std::string folder = c.folder[0] ? std::string(c.folder) + "/" : "";
        if (c.folder[0]) std::filesystem::create_directory(w.Path(c.folder));
        // A file that a cut of the whole path would take for the backup.
        w.WriteFile("proj.bak", "unrelated");
        w.OpenNew(folder + c.name, "before");
        w.SetText("after");
        ASSERT_TRUE(w.Save()) << c.name;
        EXPECT_EQ(w.ReadFile(folder + c.name), "after") << c.name;
        EXPECT_EQ(w.ReadFile(folder + c.backup), "before") << c.name;
        EXPECT_EQ(w.ReadFile("proj.bak"), "unrelated") << c.name;
    }
}

TEST(Save, EasGoToTheNewFileAndStayOnTheBackup) {
    FileWorld w;
    Settings().SaveBak = 1;
    w.OpenNew("a.txt", "text");
    // The EAs are put on the file after it was loaded, so the save has to take them from the disk
    // and cannot rely on anything read at load time.
    ASSERT_TRUE(SetCodePageEA(w.Path("a.txt").c_str(), 850));
    ASSERT_EQ(EAWriteASCII(w.Path("a.txt").c_str(), ".SUBJECT", "kept"), 0u);
    w.SetText("changed");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(GetCodePageValue(w.Path("a.txt").c_str()), 850);
    EXPECT_EQ(GetCodePageValue(w.Path("a.bak").c_str()), 850);
    std::string listing = Shell("getfattr -d -m - '" + w.Path("a.txt") + "' 2>&1");
    // On disk an EA is an extended attribute named user.os2ea. plus the EA's name; the name
    // .CODEPAGE starts with a dot itself, hence the two dots.
    EXPECT_NE(listing.find("user.os2ea..CODEPAGE"), std::string::npos) << listing;
    EXPECT_NE(listing.find("user.os2ea..SUBJECT"), std::string::npos) << listing;
}

// Runs the same save with the switch off and on: with 0 the EAs must survive, with 1 they must be
// gone, and the text is written both times.
TEST(Save, CommandFilesLoseTheirEasOnlyWhileTheSwitchIsOn) {
    for (LONG discard : {0, 1}) {
        FileWorld w;
        Settings().DiscardCmdEAs = discard;
        w.OpenNew("run.CMD", "@echo off");
        // An EA set from outside, in the platform's stored form.
        std::string set = "setfattr -n user.os2ea..TYPE -v 0x00fdff0300616263 '" + w.Path("run.CMD") + "'";
        ASSERT_EQ(std::system(set.c_str()), 0);
        ASSERT_TRUE(SetCodePageEA(w.Path("run.CMD").c_str(), 437));
        w.SetText("@echo on");
        ASSERT_TRUE(w.Save());
        std::string listing = Shell("getfattr -d -m user. '" + w.Path("run.CMD") + "' 2>&1");
        // The common prefix matches either of the two EAs, so with the switch on a single one left
        // behind fails the test.
        bool has = listing.find("user.os2ea.") != std::string::npos;
        EXPECT_EQ(has, discard == 0) << listing;
        EXPECT_EQ(w.ReadFile("run.CMD"), "@echo on");
    }
}

TEST(Save, PermissionsOfTheFileAreKept) {
    FileWorld w;
    w.OpenNew("script.sh", "#!/bin/sh\n");
    ASSERT_EQ(chmod(w.Path("script.sh").c_str(), 0751), 0);
    w.SetText("#!/bin/sh\necho\n");
    ASSERT_TRUE(w.Save());
    struct stat st;
    ASSERT_EQ(stat(w.Path("script.sh").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits together with setuid, setgid
    // and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
}

TEST(Save, ASymbolicLinkStaysALink) {
    FileWorld w;
    std::filesystem::create_directory(w.Path("real"));
    w.WriteFile("real/a.txt", "old");
    std::filesystem::create_symlink(w.Path("real/a.txt"), w.Path("link.txt"));
    w.Open(w.Path("link.txt"));
    w.SetText("new");
    ASSERT_TRUE(w.Save());
    EXPECT_TRUE(std::filesystem::is_symlink(w.Path("link.txt")));
    EXPECT_EQ(w.ReadFile("real/a.txt"), "new");
}

// Each failure leaves the file as it was, the buffer modified, and says so.
TEST(SaveFailures, LeaveTheFileAndTheBufferAsTheyWere) {
    struct Case {
        const char* what;
        // Runs after the load and the edit, so that only the save meets the obstacle.
        std::function<void(FileWorld&)> spoil;
        bool rootIgnoresIt;
    } cases[] = {
        {"read-only file", [](FileWorld& w) { chmod(w.Path("a.txt").c_str(), 0444); }, false},
        {"folder without write access", [](FileWorld& w) { chmod(w.dir.Path().c_str(), 0555); }, true},
        {"name taken by a folder",
         [](FileWorld& w) {
             std::filesystem::remove(w.Path("a.txt"));
             std::filesystem::create_directory(w.Path("a.txt"));
             std::ofstream(w.Path("a.txt/inside")) << "x";
         },
         false},
    };
    for (const Case& c : cases) {
        // Root can write into a folder of mode 0555, so that save would succeed. The read-only
        // case is run for root as well, although the kernel would let root write: the save itself
        // has to respect the mode.
        if (c.rootIgnoresIt && IsRoot()) continue;
        FileWorld w;
        w.OpenNew("a.txt", "original\n");
        w.SetText("changed\n");
        c.spoil(w);
        w.questions.Clear();
        EXPECT_FALSE(w.Save()) << c.what;
        EXPECT_EQ(w.buf()->Modified, 1) << c.what;
        // In the third case the name belongs to a folder, so there is no text to compare.
        if (std::filesystem::is_regular_file(w.Path("a.txt"))) {
            EXPECT_EQ(w.ReadFile("a.txt"), "original\n") << c.what;
        }
        EXPECT_EQ(w.questions.Count("File save error: Error saving:\n" + w.Path("a.txt")), 1u) << c.what;
        // Gives back write access, so that the folder can be emptied when the world ends.
        chmod(w.dir.Path().c_str(), 0755);
        chmod(w.Path("a.txt").c_str(), 0644);
        for (const std::string& n : w.Names()) EXPECT_EQ(n.find("~sv"), std::string::npos) << c.what << ": " << n;
    }
}

TEST(SaveFailures, AVanishedFolderIsReportedAndNothingIsWritten) {
    FileWorld w;
    std::filesystem::create_directory(w.Path("sub"));
    w.OpenNew("sub/a.txt", "x");
    w.SetText("y");
    std::filesystem::remove_all(w.Path("sub"));
    EXPECT_FALSE(w.Save());
    // The save may not create the missing folder again to get its text written.
    EXPECT_FALSE(w.Exists("sub"));
    EXPECT_EQ(w.buf()->Modified, 1);
    EXPECT_EQ(w.services.statusTexts.front(), "Error saving file!");
}

// With nothing to lose, the failure is not put to the user as a question: the save only sets the
// status text, and ShowSaveError answers No by itself.
TEST(SaveFailures, AnUnmodifiedBufferOnlyShowsTheStatusText) {
    FileWorld w;
    w.OpenNew("a.txt", "x");
    chmod(w.Path("a.txt").c_str(), 0444);
    w.questions.Clear();
    EXPECT_FALSE(w.Save());
    EXPECT_TRUE(w.questions.Asked().empty());
    EXPECT_EQ(qp::ShowSaveError(w.buf(), 5, w.Path("a.txt")), kAnswerNo);
    EXPECT_EQ(w.services.statusTexts.front(), "Error saving file!");
}

// The file system holds 64k: the original of 20000 bytes fits, the new text of 200000 cannot. The
// write therefore fails for lack of space, and the original must not have been cut or moved by
// then.
TEST(SaveFailures, AFullDiskLeavesTheOriginalByteIdentical) {
    if (!IsRoot()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    FileWorld w;
    std::string mnt = w.Path("small");
    std::filesystem::create_directory(mnt);
    if (std::system(("mount -t tmpfs -o size=64k tmpfs '" + mnt + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here";
    // Declared after the world and so destroyed before it: the mount is gone when the folder is
    // removed, even if an assertion leaves the test early. The -l detaches it even while something
    // in it is still open.
    struct Unmount {
        std::string at;
        ~Unmount() { (void)!std::system(("umount -l '" + at + "'").c_str()); }
    } unmount{mnt};
    std::string original(20000, 'o');
    for (size_t i = 0; i < original.size(); i += 50) original[i] = '\n';
    w.OpenNew("small/a.txt", original);
    std::string large(200000, 'L');
    w.SetText(large);
    // The second round turns backups on, where the original might be renamed to a.bak before the
    // new text is known to be complete; no a.bak may be left either.
    for (LONG bak : {0, 1}) {
        Settings().SaveBak = bak;
        w.questions.Clear();
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(w.ReadFile("small/a.txt"), original);
        EXPECT_EQ(w.buf()->Modified, 1);
        EXPECT_FALSE(w.Exists("small/a.bak"));
        EXPECT_EQ(w.questions.Count("File save error: Error saving:"), 1u);
        std::vector<std::string> left;
        for (auto& e : std::filesystem::directory_iterator(mnt)) left.push_back(e.path().filename().string());
        // Working files must go too, or they would keep the little space there is.
        EXPECT_EQ(left, std::vector<std::string>{"a.txt"});
    }
    // The text itself is still whole and a save elsewhere keeps it.
    EXPECT_EQ(w.Text(), large);
}

TEST(SaveFailures, ABufferThatDidNotLoadWhollyIsNotWrittenOverItsFile) {
    FileWorld w;
    w.OpenNew("a.txt", "the whole file");
    // The file was in fact loaded whole; the flag alone has to stop the save. It protects only the
    // buffer's own file, which is why the same text may be written to part.txt below.
    w.buf()->PartialLoad = 1;
    w.SetText("the whole");
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(w.ReadFile("a.txt"), "the whole file");
    EXPECT_EQ(w.questions.Count("File save error: The file was not loaded completely"), 1u);
    // Under another name it may be written.
    ASSERT_TRUE(qp::SaveFile(w.buf(), w.Path("part.txt"), 0));
    EXPECT_EQ(w.ReadFile("part.txt"), "the whole");
}

TEST(SaveFailures, AFileHeldAgainstWritingByAnotherProcessStaysAsItWas) {
    FileWorld w;
    w.OpenNew("a.txt", "held\n");
    w.SetText("not allowed\n");
    // The child reports through up that it holds the file, and the parent tells it through down to
    // let go. Without the first message the save could run before the file is held.
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    // The holder must be another process, so that the save meets a lock that is not its own.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        HFILE h = 0;
        ULONG action = 0;
        char rc = static_cast<char>(DosOpen(w.Path("a.txt").c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                                            OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr));
        (void)!write(up[1], &rc, 1);
        char go;
        (void)!read(down[0], &go, 1);
        // Leaves without running destructors: the child has a copy of the world, and destroying it
        // would delete the folder the parent still uses. Ending the process also releases the
        // file.
        _exit(0);
    }
    // Starts at a value that is not success; the child sends the result of its DosOpen, where 0
    // means that the file is held.
    char childRc = -1;
    ASSERT_EQ(read(up[0], &childRc, 1), 1);
    ASSERT_EQ(childRc, 0);
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(w.ReadFile("a.txt"), "held\n");
    EXPECT_EQ(w.buf()->Modified, 1);
    (void)!write(down[1], "x", 1);
    int status = 0;
    // Waiting for the child's end makes sure the hold is gone before the second save is tried.
    waitpid(pid, &status, 0);
    for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
    // Once the other process is gone the save goes through.
    EXPECT_TRUE(w.Save());
    EXPECT_EQ(w.ReadFile("a.txt"), "not allowed\n");
}

// The second text is longer than the first and the third much shorter, so a save that wrote from
// the wrong position or did not cut the file to its new length would leave extra text behind.
TEST(SaveLock, TwoSavesOfALockedBufferWriteExactlyTheText) {
    FileWorld w;
    w.OpenNew("a.txt", "a long first version of the text\n", true);
    ASSERT_EQ(w.buf()->Locked, 1);
    ASSERT_NE(w.buf()->hFile, 0u);
    w.SetText("second, longer than the first version of it\n");
    ASSERT_TRUE(w.Save());
    w.SetText("third\n");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(w.ReadFile("a.txt"), "third\n");
    // The lock is held again, on the file itself.
    ASSERT_NE(w.buf()->hFile, 0u);
    HFILE other = 0;
    ULONG action = 0;
    // This open shares everything, so the refusal can only come from the handle the buffer keeps,
    // which denies writing to others.
    EXPECT_EQ(DosOpen(w.Path("a.txt").c_str(), &other, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
              ERROR_SHARING_VIOLATION);
}

TEST(SaveLock, SaveAsOfALockedBufferLeavesTheOldFileAndMovesTheLock) {
    FileWorld w;
    w.OpenNew("a.txt", "original\n", true);
    w.SetText("edited\n");
    // Changing the name in the buffer before saving is what makes this a save under another name;
    // the handle in hFile still belongs to a.txt at this point.
    std::strcpy(w.buf()->FileName, w.Path("b.txt").c_str());
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(w.ReadFile("a.txt"), "original\n");
    EXPECT_EQ(w.ReadFile("b.txt"), "edited\n");
    HFILE other = 0;
    ULONG action = 0;
    // Opening a.txt for writing must work now, which shows that its lock was given up; the same
    // open on b.txt below must be refused.
    ASSERT_EQ(DosOpen(w.Path("a.txt").c_str(), &other, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    // The handle has to be closed before the variable is used for the next open.
    DosClose(other);
    EXPECT_EQ(DosOpen(w.Path("b.txt").c_str(), &other, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
              ERROR_SHARING_VIOLATION);
}

// The old text moves to a.bak, and an open handle stays with the file it was opened on. The save
// therefore has to end with a handle held again, which is all that is checked here.
TEST(SaveLock, ABackupOfALockedBufferKeepsTheLock) {
    FileWorld w;
    Settings().SaveBak = 1;
    w.OpenNew("a.txt", "one\n", true);
    w.SetText("two\n");
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(w.ReadFile("a.bak"), "one\n");
    EXPECT_NE(w.buf()->hFile, 0u);
}

// A buffer with FileOnDisk 0 has no file yet, so the save asks for a name, and the callback saves
// again from inside the first call. The outer call may not write a second time: that would move
// "typed" into chosen.bak and lose the previous contents.
TEST(SaveNewFile, SaveAsWritesOnceAndKeepsTheRealBackup) {
    for (LONG autosave : {0, 1}) {
        FileWorld w;
        Settings().SaveBak = 1;
        Settings().AutoSave = autosave;
        w.WriteFile("chosen.txt", "previous contents");
        w.buf()->FileOnDisk = 0;
        std::strcpy(w.buf()->FileName, w.Path("NewFile.TXT").c_str());
        w.SetText("typed");
        if (autosave) {
            // Makes NewFile.bka, so that the move of the autosave file to the chosen name can be
            // seen below.
            ASSERT_TRUE(qp::MakeAutosaveName(w.buf(), 0, w.buf()->FileName));
        }
        w.questions.saveAs = [&](LONG, LONG) {
            std::strcpy(w.buf()->FileName, w.Path("chosen.txt").c_str());
            w.buf()->FileOnDisk = 1;
            return qp::SaveFile(w.buf(), w.buf()->FileName, 0);
        };
        // Without autosave the close that asked does not go on.
        EXPECT_EQ(w.Save(), autosave) << autosave;
        EXPECT_EQ(w.ReadFile("chosen.txt"), "typed");
        EXPECT_EQ(w.ReadFile("chosen.bak"), "previous contents");
        if (autosave) {
            // The autosave file under the old name is removed, and one for chosen.txt takes its
            // place.
            EXPECT_FALSE(w.Exists("NewFile.bka"));
            EXPECT_EQ(std::string(w.buf()->AutosaveName), w.Path("chosen.bka"));
            EXPECT_TRUE(w.Exists("chosen.bka"));
        }
    }
}

TEST(SaveLimits, NamesNearTheLengthLimit) {
    FileWorld w;
    Settings().SaveBak = 1;
    // A folder whose path leaves room for a name of 259 characters at most.
    std::string folder = w.dir.Path();
    // Adds folders of up to 40 characters until the path is 200 or 201 long; the cap in the last
    // step stops it from overshooting the limit by more than the slash.
    while (folder.size() < 200) {
        folder += "/" + std::string(std::min<size_t>(40, 200 - folder.size()), 'd');
        std::filesystem::create_directory(folder);
    }
    for (size_t total : {size_t(250), size_t(254), size_t(257), size_t(259)}) {
        // The 5 stands for the slash and ".txt": a folder of 200 and a total of 259 leave 54
        // letters.
        std::string name = folder + "/" + std::string(total - folder.size() - 5, 'n') + ".txt";
        ASSERT_EQ(name.size(), total);
        std::ofstream(name) << "before";
        w.Open(name);
        w.SetText("after");
        ASSERT_TRUE(w.Save()) << total;
        EXPECT_EQ(FileWorld::ReadPath(name), "after") << total;
        // ".bakold" is three longer than the name: past the limit the
        // backup is left out and says so in the error log.
        bool backup = qp::OldBackupNameOf(name).size() < 260;
        // The .bak name is no longer than the .txt name and would fit, but the longer .bakold name
        // decides.
        EXPECT_EQ(std::filesystem::exists(qp::BackupNameOf(name)), backup) << total;
        std::filesystem::remove(qp::BackupNameOf(name));
    }
    // Names of 250 and 254 give .bakold names of 253 and 257 and get their backup; 257 and 259
    // give 260 and 262, so these two are logged.
    EXPECT_EQ(w.errorLog.size(), 2u);
    // With the slash this comes to 271 characters, too long even for the file itself, so the save
    // is refused.
    std::string tooLong = folder + "/" + std::string(270 - folder.size(), 'n');
    EXPECT_FALSE(qp::SaveFile(w.buf(), tooLong, 0));
}

// An unmodified buffer answers No without a question, and so does a modified one that is
// read-only: the count of questions stays at 2. A buffer without a file on disk gets a text that
// does not show its name.
TEST(QuerySave, AsksOnlyForModifiedBuffersOfEditorWindows) {
    FileWorld w;
    w.OpenNew("a.txt", "x");
    EXPECT_EQ(qp::QuerySaveBuffer(w.buf(), 0), kAnswerNo);
    w.SetText("y");
    w.questions.Queue(kAnswerCancel);
    EXPECT_EQ(qp::QuerySaveBuffer(w.buf(), 0), kAnswerCancel);
    ASSERT_EQ(w.questions.Asked().size(), 1u);
    EXPECT_EQ(w.questions.Asked()[0],
              "Window 1 - buffer 1 file not saved: File:\n" + w.Path("a.txt") + "\n\nis not saved. \n\nSave?");
    w.buf()->FileOnDisk = 0;
    w.questions.Queue(kAnswerYes);
    EXPECT_EQ(qp::QuerySaveBuffer(w.buf(), 0), kAnswerYes);
    EXPECT_EQ(w.questions.Asked()[1], "Window 1 - buffer 1 file not saved: \nUnnamed file is not saved. \n\nSave?");
    w.buf()->ReadOnly = 1;
    EXPECT_EQ(qp::QuerySaveBuffer(w.buf(), 0), kAnswerNo);
    EXPECT_EQ(w.questions.Asked().size(), 2u);
}

TEST(SaveThread, SavesOffTheWindowThreadWithTheWindowBusy) {
    FileWorld w;
    w.OpenNew("a.txt", "x");
    w.SetText("written by the thread");
    std::atomic<bool> sawBusy{false};
    // Looks at Busy from inside the notice, while the save is still under way. The flag is atomic
    // because the worker thread sets it.
    qp::SaveThreadNotices().fileSaved = [&](const std::string&) { sawBusy = w.cursor.Busy.load() != 0; };
    ASSERT_TRUE(qp::StartSaveFileThread(w.buf()));
    EXPECT_FALSE(qp::StartSaveFileThread(w.buf()));   // the window is busy meanwhile
    // The worker must be done before sawBusy and the file are read, and before the locals its
    // callback refers to go away.
    ASSERT_TRUE(qp::WaitForWorkers(30000));
    EXPECT_TRUE(sawBusy);
    // The worker has to clear Busy when it ends, or the next save of this window would be refused
    // as the second start was.
    EXPECT_EQ(w.cursor.Busy.load(), 0);
    EXPECT_EQ(w.ReadFile("a.txt"), "written by the thread");
}

} // namespace
