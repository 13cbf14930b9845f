// The thread table at and past its limits, from real threads, and the
// thread bar's colours and heights.
#include "tests/shared/Blocks.h"
#include "shared/ThreadTable.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using twtest::TestBlocks;

namespace {

// What a test hands to one thread and gets back from it. The thread keeps a plain pointer to it,
// so it must outlive the thread; state is atomic because the thread writes it while the test polls
// it.
struct Worker {
    BOOL fCount = TRUE;
    BOOL fHandler = TRUE;
    const char* name = "Worker";
    std::atomic<int> state{0};  // 1 registered, 2 refused
    HEV release = 0;
};

// Registers through StartMsgQueue, stays until the release event is posted, then signs off through
// TerminateThread. A refused thread returns at once without signing off.
void APIENTRY WorkerMain(ULONG_PTR arg) {
    auto* w = reinterpret_cast<Worker*>(arg);
    HAB hab = 0;
    HMQ hmq = 0;
    if (!StartMsgQueue(&hab, &hmq, w->fHandler, w->fCount, 512, w->name)) {
        w->state = 2;
        return;
    }
    // Set only after StartMsgQueue has returned, so a test that sees 1 finds the table entry
    // already filled.
    w->state = 1;
    // The limit of 30 seconds lets the thread end even if the event is never posted.
    DosWaitEventSem(w->release, 30000);
    TerminateThread(hab, hmq, TRUE, 0);
}

// Gives 0 when the window has no background colour set, since rgb is then left as it starts.
LONG Back(HWND hwnd) {
    ULONG rgb = 0, id = 0;
    WinQueryPresParam(hwnd, PP_BACKGROUNDCOLOR, 0, &id, sizeof rgb, &rgb, 0);
    return LONG(rgb);
}

// Polls every 2 ms for up to 30 seconds. The steady clock keeps the limit right when the system
// time is changed.
bool WaitFor(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Starts real threads against the shared table and keeps them registered until one common event is
// posted.
struct ThreadFixture : ::testing::Test {
    TestBlocks b;
    ULONG editorThreads = 0;
    HEV release = 0;
    // Held by pointer because the vector moves its elements when it grows, while running threads
    // still use their Worker's address.
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<TID> tids;
    void SetUp() override {
        b.flag->fThreadBarOk = 1;
        b.flag->fUiUp = 1;
        // The program's first thread counts as one, so n counted workers make a total of n + 1.
        b.app->ulThreadCnt = 1;
        b.tw->pThreadCount = TwBlockRef(&editorThreads);
        ASSERT_EQ(b.Init(), 1u);
        // Created unposted. Once posted, it stays so, and a single post releases all the waiting
        // workers.
        ASSERT_EQ(DosCreateEventSem(nullptr, &release, 0, FALSE), NO_ERROR);
    }
    // The order matters: release the workers, wait until they have ended, and only then close the
    // event they wait on. After EndAll the list is empty and the second post changes nothing.
    void TearDown() override {
        DosPostEventSem(release);
        for (TID t : tids) { TID wait = t; DosWaitThread(&wait, DCWW_WAIT); }
        DosCloseEventSem(release);
        TwBlockUnref(b.tw->pThreadCount);
    }
    // Returns only when the thread is registered or refused, so the caller can read the table and
    // the total right away.
    Worker* Start(BOOL fCount, const char* name = "Worker", BOOL fHandler = TRUE) {
        workers.push_back(std::make_unique<Worker>());
        Worker* w = workers.back().get();
        w->fCount = fCount;
        w->fHandler = fHandler;
        w->name = name;
        w->release = release;
        TID tid = 0;
        EXPECT_EQ(DosCreateThread(&tid, WorkerMain, reinterpret_cast<ULONG_PTR>(w), 0, 256 * 1024), NO_ERROR);
        tids.push_back(tid);
        EXPECT_TRUE(WaitFor([w] { return w->state != 0; }));
        return w;
    }
    void EndAll() {
        DosPostEventSem(release);
        for (TID t : tids) { TID wait = t; DosWaitThread(&wait, DCWW_WAIT); }
        tids.clear();
    }
};

}  // namespace

TEST_F(ThreadFixture, TwentyFourCountedAllowOneMoreAndTwentyFiveRefuse) {
    // 23 workers and the first thread make 24. The next start is still allowed and makes 25; the
    // one after it finds 25 and is refused.
    for (int i = 0; i < 23; ++i) ASSERT_EQ(Start(TRUE)->state, 1);
    EXPECT_EQ(b.app->ulThreadCnt, 24u);
    EXPECT_EQ(Start(TRUE)->state, 1);
    EXPECT_EQ(b.app->ulThreadCnt, 25u);
    // A copy of the whole block, to show below that the refused thread did not touch a single
    // table entry.
    AppData before = *b.app;
    // The refused thread tells the user in a box before it ends.
    Worker* refused = b.Call([&] { return Start(TRUE, "OneTooMany"); });
    EXPECT_EQ(refused->state, 2);
    EXPECT_EQ(std::memcmp(before.aThreads, b.app->aThreads, sizeof before.aThreads), 0);
    auto boxes = b.boxes;
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "Thread Error");
    EXPECT_NE(boxes.back().text.find("The program attempted to start a thread [OneTooMany] with 25 existing threads. "
                                     "This exceeds the program limit."), std::string::npos);
    // A refusal also asks the main frame to close. The message is posted from another thread,
    // hence the wait.
    EXPECT_TRUE(os2::pmtest::WaitUntil([&] {
        for (auto& p : b.MessagesOf(b.wnd->hwndFrame))
            if (p.msg == tw::kWmClose) return true;
        return false;
    }));
    EXPECT_NE(b.Log("tw_dump.log").find("OneTooMany"), std::string::npos);
    EndAll();
    EXPECT_EQ(b.app->ulThreadCnt, 1u);
    for (ULONG i = 2; i < 40; ++i) EXPECT_EQ(b.app->aThreads[i].tid, 0u);
}

TEST_F(ThreadFixture, UncountedThreadRegistersWithoutRaisingTheTotal) {
    Worker* w = Start(FALSE, "Quiet");
    ASSERT_EQ(w->state, 1);
    EXPECT_EQ(b.app->ulThreadCnt, 1u);
    bool found = false;
    // The entry must be marked as not counted and still have an exception handler's record:
    // counting and handlers are independent of each other.
    for (auto& e : b.app->aThreads) found |= e.tid && std::string(e.szText) == "Quiet" && e.counted == 0 && e.pRegrec;
    EXPECT_TRUE(found);
    EndAll();
    // Ending an uncounted thread must not lower the total below the running threads.
    EXPECT_EQ(b.app->ulThreadCnt, 1u);
}

// The total is unsigned: taking one from 0 would give 4,294,967,295, and the limit check would
// then refuse the counted thread started last.
TEST_F(ThreadFixture, UncountedEndsWithoutRecountNeverWrapTheTotal) {
    b.flag->fThreadBarOk = 0;  // no recount repairs the total
    b.app->ulThreadCnt = 0;
    Start(FALSE, "NoCount");
    EndAll();
    EXPECT_EQ(b.app->ulThreadCnt, 0u);
    // The event is still posted from EndAll, so this thread ends soon after registering; its state
    // stays 1.
    EXPECT_EQ(Start(TRUE, "Next")->state, 1);
}

// The worker asks for a handler, but the setting wins: its entry is there with an empty pRegrec.
TEST_F(ThreadFixture, HandlersSwitchedOffInstallNone) {
    b.ini->fNoExceptHandlers = 1;
    Start(TRUE, "NoHandler");
    for (auto& e : b.app->aThreads) {
        if (std::string(e.szText) == "NoHandler") {
            EXPECT_EQ(e.pRegrec, 0u);
        }
    }
}

TEST_F(ThreadFixture, LongNameIsCutAndStaysTerminated) {
    Start(TRUE, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    bool found = false;
    // The text field has 16 bytes, so 15 letters and the terminating zero fit. The bounded length
    // keeps this check inside the field even if the zero were missing.
    for (auto& e : b.app->aThreads) found |= std::string(e.szText, strnlen(e.szText, 16)) == "ABCDEFGHIJKLMNO";
    EXPECT_TRUE(found);
}

TEST_F(ThreadFixture, FullTableRefusesInsteadOfWritingPastIt) {
    // Uncounted threads fill every entry from 2 to 39; the next is refused
    // and the fields behind the table stay as they were.
    b.app->hab = 0x1234;
    b.app->hmodMsg = 0x5678;
    // Entries 2 to 39 are 38 threads. As they are uncounted, the total stays at 1 and the limit of
    // 25 plays no part; only the full table can refuse the next one.
    for (int i = 0; i < 38; ++i) ASSERT_EQ(Start(FALSE)->state, 1) << i;
    EXPECT_EQ(Start(FALSE, "Extra")->state, 2);
    EXPECT_EQ(b.app->hab, 0x1234u);
    EXPECT_EQ(b.app->hmodMsg, 0x5678u);
    // 164 is OS/2's error for the maximum number of threads being reached.
    EXPECT_NE(b.Log("tw_debug.log").find("StartMsgQueue error:  rc[164]"), std::string::npos);
}

// The bar grows by 3 for each thread within a band of six and starts again in the next colour: 7
// gives 3, 12 gives 6 * 3 = 18, and 13 is back at 3. Up to 6 it is hidden.
TEST_F(ThreadFixture, ThreadBarColoursAndHeights) {
    struct Case { ULONG count; bool visible; LONG rgb; LONG height; };
    Case cases[] = {{6, false, -1, 0}, {7, true, 0x008000, 3}, {12, true, 0x008000, 18}, {13, true, 0xFFFFC0, 3},
                    {18, true, 0xFFFFC0, 18}, {19, true, 0xC04040, 3}, {24, true, 0xC04040, 18}};
    for (const Case& c : cases) {
        for (ULONG i = 2; i < 40; ++i) b.app->aThreads[i] = {};
        // Fills count - 1 entries, as the first thread has none here: for 7, entries 2 to 7.
        // UpdateThreadDisplay must recount them and add one.
        for (ULONG i = 0; i + 1 < c.count; ++i) { b.app->aThreads[2 + i].tid = 100 + i; b.app->aThreads[2 + i].counted = 1; }
        UpdateThreadDisplay();
        SWP bar = os2::pmtest::WindowPos(b.wnd->hwndThreadBar);
        EXPECT_EQ(b.app->ulThreadCnt, c.count);
        EXPECT_EQ(bool(WinIsWindowVisible(b.wnd->hwndThreadBar)), c.visible) << c.count;
        if (c.visible) {
            EXPECT_EQ(Back(b.wnd->hwndThreadBar), c.rgb) << c.count;
            EXPECT_EQ(bar.cy, c.height) << c.count;
            EXPECT_EQ(bar.cx, 5);
        }
    }
    // At 25 the bar is left as it was.
    for (ULONG i = 0; i < 24; ++i) { b.app->aThreads[2 + i].tid = 100 + i; b.app->aThreads[2 + i].counted = 1; }
    UpdateThreadDisplay();
    // 18 is the height left by the last row of the table, 24 threads.
    EXPECT_EQ(os2::pmtest::WindowPos(b.wnd->hwndThreadBar).cy, 18);
}

TEST_F(ThreadFixture, EditorThreadsAddToTheBarAndTheCountText) {
    for (ULONG i = 0; i < 6; ++i) { b.app->aThreads[2 + i].tid = 100 + i; b.app->aThreads[2 + i].counted = 1; }
    editorThreads = 6;
    UpdateThreadDisplay();
    // Without the editor's six threads the total of 7 would show the first colour, 0x008000.
    EXPECT_EQ(Back(b.wnd->hwndThreadBar), 0xFFFFC0);  // 7 + 6 = 13
    b.app->fThreadCountText = 1;
    tw::UpdateThreadDisplayOrText();
    EXPECT_EQ(os2::pmtest::WindowText(b.threadCount), "Threads: 13");
}
