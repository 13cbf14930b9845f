/*
 * Runs the threaded file load on small files in a fresh temporary folder and checks what it leaves
 * in the buffer and which notices it sends. SetUp replaces the global notice callbacks with ones
 * that record into the fixture; a test then starts a load, polls until the global thread count is
 * zero, and only afterwards reads the buffer and the recorded values. Tests that start a load
 * close the buffer's LoadSem themselves through CloseSem. TearDown resets the callbacks, because
 * they capture the fixture, before it deletes the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/load/LoadThread.h"
#include "os2.h"

namespace {

// Waits until every load thread has ended (generous: the machine may be busy).
bool ThreadsEnded() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (qp::EditorThreadCount().load() != 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class LoadThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qp_loadthread_XXXXXX";
        // mkdtemp writes the final name into tmpl itself, so the template has to be a writable
        // array and not a string literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        qp::LoadThreadNotices() = qp::LoadNotices{};
        // The 1 added at the end tells a notice with three zeros (recorded as 1) from no notice at
        // all (0); arguments 1, 2, 3 would give 10204.
        qp::LoadThreadNotices().display = [this](LONG m, LONG e, LONG b) { displayed = m * 10000 + e * 100 + b + 1; };
        qp::LoadThreadNotices().closeMain = [this](LONG m) { closedMain = m + 1; };
        qp::LoadThreadNotices().loadError = [this](LONG, LONG, LONG, const std::string& title, const std::string& text) {
            errorTitle = title;
            errorText = text;
        };
    }
    void TearDown() override {
        qp::LoadThreadNotices() = qp::LoadNotices{};
        std::filesystem::remove_all(dir_);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static void CloseSem(EditBuffer* buf) {
        if (buf->LoadSem) DosCloseEventSem(buf->LoadSem);
        buf->LoadSem = 0;
    }

    std::string dir_;
    std::atomic<LONG> displayed{0};
    std::atomic<LONG> closedMain{0};
    std::string errorTitle, errorText;
};

TEST_F(LoadThreadTest, LoadsAndTellsTheWindow) {
    EngineWorld w;
    std::string path = Write("a.txt", "one\r\ntwo\r\n");
    ASSERT_TRUE(qp::StartLoadFileThread(w.buf(), path));
    ASSERT_TRUE(ThreadsEnded());
    // A timeout of 0 only polls, so this passes only if the load has already posted the semaphore.
    EXPECT_EQ(DosWaitEventSem(w.buf()->LoadSem, 0), NO_ERROR);
    EXPECT_EQ(w.Text(), "one\r\ntwo\r\n");
    // Two line ends make three lines: the empty one after the last line end counts too.
    EXPECT_EQ(w.buf()->Lines, 3);
    EXPECT_EQ(w.buf()->Displayed, 1);
    EXPECT_EQ(w.buf()->LoadingFile.load(), 0);
    EXPECT_EQ(displayed.load(), 1);
    EXPECT_NE(w.buf()->LineMarks.get(), nullptr);
    CloseSem(w.buf());
}

TEST_F(LoadThreadTest, AReplayInTheWindowIsAskedToGoOnNotRunHere) {
    EngineWorld w;
    std::atomic<LONG> asked{0};
    qp::LoadThreadNotices().playMacro = [&](LONG m, LONG e) { asked = 100 + m * 10 + e; };
    ASSERT_TRUE(qp::StartLoadFileThread(w.buf(), Write("m.txt", "x")));
    ASSERT_TRUE(ThreadsEnded());
    EXPECT_EQ(asked.load(), 0) << "no replay, no request";
    CloseSem(w.buf());
    w.cursor.MacroPlaying = 1;
    // The second load needs an empty buffer again; the semaphore of the first one was closed
    // above.
    FreeBufferText(w.buf());
    ResetBufferText(w.buf());
    ASSERT_TRUE(qp::StartLoadFileThread(w.buf(), Write("n.txt", "y")));
    ASSERT_TRUE(ThreadsEnded());
    EXPECT_EQ(asked.load(), 100);
    qp::LoadThreadNotices().playMacro = nullptr;
    CloseSem(w.buf());
}

TEST_F(LoadThreadTest, FailedOpenClosesTheEditWindow) {
    EngineWorld w;
    // With EWndCount at 2 the failure is expected at closeEditWindow; the line marks test below
    // leaves the count alone and expects closeMain.
    w.main.EWndCount = 2;
    std::atomic<LONG> closedEdit{0};
    qp::LoadThreadNotices().closeEditWindow = [&](LONG, LONG e) { closedEdit = e + 1; };
    ASSERT_TRUE(qp::StartLoadFileThread(w.buf(), dir_ + "/none.txt"));
    ASSERT_TRUE(ThreadsEnded());
    EXPECT_EQ(displayed.load(), 0);
    EXPECT_EQ(w.buf()->Displayed, 0);
    EXPECT_EQ(closedEdit.load(), 1);
    qp::LoadThreadNotices().closeEditWindow = nullptr;
    CloseSem(w.buf());
}

TEST_F(LoadThreadTest, FailedLineMarksAreReportedAndCloseTheWindow) {
    std::string path = Write("b.txt", "x\ny\n");
    bool seen = false;
    // Fail each allocation in turn until the text loads and only the line
    // marks are missing.
    for (long k = 0; k < 40 && !seen; ++k) {
        // A new world for each k keeps the leftovers of one failed load out of the next attempt.
        EngineWorld w;
        FreeBufferText(w.buf());
        ResetBufferText(w.buf());
        displayed = 0;
        closedMain = 0;
        qp::FailAllocationAfter(k);
        ASSERT_TRUE(qp::StartLoadFileThread(w.buf(), path));
        ASSERT_TRUE(ThreadsEnded());
        qp::FailAllocationAfter(-1);
        // The file is 4 bytes long, so TextLen 4 means the text arrived whole, and closedMain 1
        // means window 0 was told to close. Other values of k fail earlier or not at all and are
        // passed over.
        if (w.buf()->TextLen == 4 && closedMain.load() == 1) {
            seen = true;
            EXPECT_EQ(displayed.load(), 0);
            EXPECT_EQ(w.buf()->Displayed, 0);
            EXPECT_FALSE(w.services.boxes.empty());
        }
        CloseSem(w.buf());
    }
    // Without this the test would pass even if no k ever hit the wanted failure.
    EXPECT_TRUE(seen);
}

TEST_F(LoadThreadTest, RefusesBufferOutsideTheTable) {
    EngineWorld w;
    EditBuffer stray;
    stray.mWnd = 3;
    EXPECT_FALSE(qp::StartLoadFileThread(&stray, Write("c.txt", "x")));
    EXPECT_FALSE(qp::StartLoadFileThread(w.buf(), ""));
    EXPECT_FALSE(qp::StartLoadFileThread(w.buf(), std::string(300, 'a')));
    // Read without waiting: a refused start may not leave the count raised.
    EXPECT_EQ(qp::EditorThreadCount().load(), 0);
}

TEST_F(LoadThreadTest, ReloadWaitsForTheLoad) {
    EngineWorld w;
    w.Load("old text");
    std::string path = Write("d.txt", "new\n");
    ASSERT_TRUE(qp::ReloadBufferFromFile(&w.cursor, 0, 0, 0, path));
    EXPECT_EQ(w.buf()->Reloaded, 1);
    // Checked before ThreadsEnded on purpose: the load must be over when the reload call returns.
    EXPECT_EQ(w.buf()->LoadingFile.load(), 0);
    ASSERT_TRUE(ThreadsEnded());
    CloseSem(w.buf());
    EXPECT_FALSE(qp::ReloadBufferFromFile(&w.cursor, 5, 0, 0, path));
}

}  // namespace
