// Autosave names, the autosave of a buffer, and the autosave thread.
#include <thread>
#include "editor/engine/save/Autosave.h"
#include "editor/records/Main.h"
#include "tests/editor/engine/save/SaveFixture.h"

namespace {

// Main as the editor's start-up sets it up, with a short autosave minute.
struct AutosaveMain {
    // Stands in for the start-up of the editor: the autosave thread finds its semaphore and
    // switches through the main object and Settings. A minuteMs of 20 shortens the minute to 20
    // ms, so the tests need not wait for real ones.
    explicit AutosaveMain(LONG minuteMs) {
        DosCreateEventSem(nullptr, &sem, 0, FALSE);
        editor.hevAutoSave = sem;
        editor.hab = 1;
        editor.MWndCount = 1;
        SetMainObject(&editor);
        Settings().AutoSave = 1;
        Settings().AutoSaveTime = 1;
        Settings().AutosaveMinuteMs = minuteMs;
    }
    // Tests declare this after their FileWorld, so it is destroyed first and the thread is stopped
    // while the buffer and folder still exist. The flag is cleared before the post, so that the
    // woken thread finds autosave off, and the workers are waited for before the main object and
    // the semaphore go away.
    ~AutosaveMain() {
        editor.AutoSaveEnabled = 0;
        DosPostEventSem(sem);
        qp::WaitForWorkers(30000);
        SetMainObject(nullptr);
        DosCloseEventSem(sem);
    }
    Main editor;
    HEV sem = 0;
};

// Waits for a condition with a time limit (the machine may be busy).
template <class F>
bool WaitFor(F done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tried before the clock, so one that already holds succeeds without any
    // sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(AutosaveNames, CountUpWhileTheNameIsTakenAndStopAtZ) {
    FileWorld w;
    Settings().AutoSave = 1;
    w.OpenNew("NOTES", "x");
    ASSERT_TRUE(qp::MakeAutosaveName(w.buf(), 0, w.buf()->FileName));
    EXPECT_EQ(std::string(w.buf()->AutosaveName), w.Path("NOTES.bka"));
    EXPECT_TRUE(w.Exists("NOTES.bka"));
    // The name is claimed by creating an empty file; the text comes only with the autosave itself.
    EXPECT_EQ(w.ReadFile("NOTES.bka"), "");
    w.WriteFile("NOTES.bkb", "taken");
    // The buffer's own NOTES.bka from the first call counts as taken as well, so with .bkb also
    // there the next free name is .bkc.
    ASSERT_TRUE(qp::MakeAutosaveName(w.buf(), 0, w.buf()->FileName));
    EXPECT_EQ(std::string(w.buf()->AutosaveName), w.Path("NOTES.bkc"));
    // .bka to .bkc exist already, so this fills the rest of the 26 names and the next call must
    // fail.
    for (char c = 'd'; c <= 'z'; ++c) w.WriteFile(std::string("NOTES.bk") + c, "taken");
    w.questions.Clear();
    EXPECT_FALSE(qp::MakeAutosaveName(w.buf(), 0, w.buf()->FileName));
    EXPECT_EQ(w.buf()->AutosaveName[0], 0);
    EXPECT_EQ(w.questions.Count("File Autosave Error: Cannot create autosave file:\n\n" + w.Path("NOTES.bkz")), 1u);
    // Nothing past 'z' was made.
    for (const std::string& n : w.Names()) EXPECT_LE(n.size(), std::string("NOTES.bkz").size()) << n;
}

// Both calls return true although no file is made, so success alone does not mean that an autosave
// file exists.
TEST(AutosaveNames, NothingIsMadeWithoutAutosaveOrForTheCollector) {
    FileWorld w;
    w.OpenNew("a.txt", "x");
    Settings().AutoSave = 0;
    EXPECT_TRUE(qp::MakeAutosaveName(w.buf(), 0, w.buf()->FileName));
    Settings().AutoSave = 1;
    EXPECT_TRUE(qp::MakeAutosaveName(w.buf(), kCollectorSlot, w.buf()->FileName));
    EXPECT_EQ(w.Names(), std::vector<std::string>{"a.txt"});
}

// SaveBak is on to show that an autosave makes no backup. Unlike a normal save it also keeps the
// modified flag and the undo, since the user's file is still the old one.
TEST(Autosave, WritesTheCopyAndLeavesFileAndModifiedAlone) {
    FileWorld w;
    Settings().AutoSave = 1;
    Settings().SaveBak = 1;
    w.OpenNew("a.txt", "on disk");
    w.SetText("in the editor");
    ASSERT_TRUE(qp::MakeAutosaveName(w.buf(), 0, w.buf()->FileName));
    qp::HandleAutosaveMessage(&w.main, 0);
    EXPECT_EQ(w.ReadFile("a.bka"), "in the editor");
    EXPECT_EQ(w.ReadFile("a.txt"), "on disk");
    EXPECT_FALSE(w.Exists("a.bak"));
    EXPECT_EQ(w.buf()->Modified, 1);
    EXPECT_TRUE(CanUndo(w.buf()));
    EXPECT_EQ(w.services.statusTexts.back(), "Auto saved file.");
}

TEST(Autosave, ABufferWithoutAutosaveNameIsOnlyReported) {
    FileWorld w;
    Settings().AutoSave = 1;
    w.OpenNew("a.txt", "x");
    w.SetText("y");
    qp::HandleAutosaveMessage(&w.main, 0);
    EXPECT_EQ(w.services.statusTexts.back(), "Buffer has not been saved.");
    EXPECT_EQ(w.Names(), std::vector<std::string>{"a.txt"});
}

TEST(Autosave, AnUnreachableFileAsksToCloseTheBufferAndWritesNothing) {
    FileWorld w;
    Settings().AutoSave = 1;
    std::filesystem::create_directory(w.Path("sub"));
    w.OpenNew("sub/a.txt", "x");
    w.SetText("y");
    // Creates sub/a.bka empty while the folder can still be entered; finding it still empty at the
    // end proves that no text was written.
    ASSERT_TRUE(qp::MakeAutosaveName(w.buf(), 0, w.buf()->FileName));
    // The file's folder is there but may not be entered.
    chmod(w.Path("sub").c_str(), 0);
    // Root is not stopped by mode 0, so its path instead runs through a.txt as if that were a
    // folder, which no user can open.
    if (IsRoot()) {
        chmod(w.Path("sub").c_str(), 0755);
        // Root enters any folder: a name that cannot be a path stands in.
        std::strcpy(w.buf()->FileName, (w.Path("sub/a.txt") + "/beyond").c_str());
    }
    std::atomic<int> closed{0};
    qp::SaveThreadNotices().closeBuffer = [&](LONG, LONG, LONG) { ++closed; };
    w.questions.Queue(kAnswerYes);
    EXPECT_FALSE(qp::SaveFile(w.buf(), w.buf()->FileName, 1));
    // The folder must be open again before the checks read from it and the world removes it.
    chmod(w.Path("sub").c_str(), 0755);
    EXPECT_EQ(closed.load(), 1);
    EXPECT_EQ(w.questions.Count("File save error: Error accessing:\n"), 1u);
    EXPECT_EQ(w.ReadFile("sub/a.bka"), "");
}

TEST(AutosaveThread, CopiesModifiedBuffersEachIntervalAndEndsWhenTold) {
    FileWorld w;
    AutosaveMain main(20);
    w.OpenNew("a.txt", "saved");
    w.SetText("edited once");
    ASSERT_TRUE(qp::StartAutosaveThread(32768));
    EXPECT_FALSE(qp::StartAutosaveThread(32768));
    // The thread makes the name itself here. Since the file is first created empty, its existence
    // is not enough and the content is compared too.
    ASSERT_TRUE(WaitFor([&] { return w.Exists("a.bka") && w.ReadFile("a.bka") == "edited once"; }));
    EXPECT_EQ(qp::AutosaveRunning().load(), 1);
    EXPECT_EQ(main.editor.AutoSaveEnabled.load(), 1);
    EXPECT_EQ(w.ReadFile("a.txt"), "saved");
    // The thread ends when autosave is switched off and its semaphore posted.
    main.editor.AutoSaveEnabled = 0;
    // The post wakes the thread at once instead of letting it wait out its interval.
    DosPostEventSem(main.sem);
    EXPECT_EQ(DosWaitEventSem(qp::AutosaveEnded(), 30000), NO_ERROR);
    EXPECT_TRUE(qp::WaitForWorkers(30000));
    EXPECT_EQ(qp::AutosaveRunning().load(), 0);
}

TEST(AutosaveThread, StopsWhenNoNameCanBeMade) {
    FileWorld w;
    AutosaveMain main(10);
    w.OpenNew("a.txt", "saved");
    for (char c = 'a'; c <= 'z'; ++c) w.WriteFile(std::string("a.bk") + c, "taken");
    w.SetText("edited");
    ASSERT_TRUE(qp::StartAutosaveThread(16384));
    EXPECT_EQ(DosWaitEventSem(qp::AutosaveEnded(), 30000), NO_ERROR);
    EXPECT_TRUE(qp::WaitForWorkers(30000));
    // The thread switched autosave off itself; the single question below shows that it gave up at
    // the first failure and did not ask again each interval.
    EXPECT_EQ(main.editor.AutoSaveEnabled.load(), 0);
    EXPECT_EQ(w.questions.Count("File Autosave Error"), 1u);
}

} // namespace
