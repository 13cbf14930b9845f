// Drags between windows of two threads, driven by mouse and keys as a user
// gives them, and files dropped from the Linux desktop.
#include "os2/pm/testkit/PmTestKit.h"
#include "os2/internal/PmInput.h"
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace os2::pmtest;

// Guards the two vectors below, which the target's window thread fills while the test thread reads
// them.
std::mutex logMutex;
std::vector<std::string> targetLog;  // what the target saw, in order
std::vector<std::string> dropNames;  // container + source name of each dropped item
std::atomic<USHORT> targetAnswer{DOR_DROP};
// Zero while no drag has finished, 1 after a drag without a drop, otherwise the window that took
// the drop. The tests wait for it to leave zero.
std::atomic<HWND> dragResult{0};
std::atomic<int> conversationsEnded{0};

// Called from the window procedures on their own threads. The fixture has a member of the same
// name without arguments, which reads the log instead.
void Log(const std::string& s) {
    std::lock_guard g(logMutex);
    targetLog.push_back(s);
}

std::string StrOf(HSTR h) {
    char buf[260];
    DrgQueryStrName(h, sizeof buf, buf);
    return buf;
}

// The source starts a text drag on WM_BEGINDRAG (button 2 moved).
MRESULT EXPENTRY SourceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_BEGINDRAG: {
        PDRAGINFO info = DrgAllocDraginfo(1);
        DRAGITEM item{};
        item.hwndItem = hwnd;
        item.ulItemID = 1;
        item.hstrType = DrgAddStrHandle(DRT_TEXT);
        item.hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_TEXT>");
        item.hstrContainerName = DrgAddStrHandle("C:\\TMP\\");
        item.hstrSourceName = DrgAddStrHandle("QP_DRAG.TXT");
        item.hstrTargetName = DrgAddStrHandle("QP_DRAG.TXT");
        item.fsSupportedOps = DO_COPYABLE | DO_MOVEABLE;
        DrgSetDragitem(info, &item, sizeof item, 0);
        info->usOperation = DO_COPY;
        // Runs its own message loop and returns when the drag is over, so the result below is set
        // only after a drop or a cancel.
        HWND to = DrgDrag(hwnd, info, nullptr, 0, VK_ENDDRAG, nullptr);
        dragResult = to ? to : HWND(1);  // 1: the drag ended without a drop
        // After a drop the target deletes the string handles in DM_DROP. Without one nobody else
        // does, so the source must; either way they are deleted once.
        if (!to) DrgDeleteDraginfoStrHandles(info);
        DrgFreeDraginfo(info);
        return MRFROMLONG(TRUE);
    }
    case DM_ENDCONVERSATION:
        ++conversationsEnded;
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY TargetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case DM_DRAGOVER: {
        auto info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
        // The drag info belongs to the source, so access must be gained before reading it and
        // given back before replying.
        if (!DrgAccessDraginfo(info)) return MRFROM2SHORT(DOR_NEVERDROP, 0);
        PDRAGITEM item = DrgQueryDragitemPtr(info, 0);
        bool ours = DrgVerifyRMF(item, DRM_OS2FILE, nullptr);
        // The reply has to name a concrete operation, so the default is turned into a copy.
        USHORT op = info->usOperation == DO_DEFAULT ? DO_COPY : info->usOperation;
        DrgFreeDraginfo(info);
        Log("over");
        return MRFROM2SHORT(ours ? targetAnswer.load() : DOR_NEVERDROP, op);
    }
    case DM_DRAGLEAVE:
        Log("leave");
        return nullptr;
    case DM_DROP: {
        auto info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
        DrgAccessDraginfo(info);
        for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
            PDRAGITEM item = DrgQueryDragitemPtr(info, i);
            {
                // The lock ends with this block because Log takes the same mutex, which is not
                // recursive: calling it with the lock held would deadlock.
                std::lock_guard g(logMutex);
                dropNames.push_back(StrOf(item->hstrContainerName) + "|" + StrOf(item->hstrSourceName));
            }
            // Tells the source that this item is finished, which raises conversationsEnded there.
            DrgSendTransferMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID),
                               MPFROMLONG(DMFL_TARGETSUCCESSFUL));
        }
        Log("drop");
        // Must precede the free, since the handles to delete are found through the drag info.
        DrgDeleteDraginfoStrHandles(info);
        DrgFreeDraginfo(info);
        return nullptr;
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Registers the class and makes a frame with a client of that class, using the class name as title
// too. It must run on the thread meant to own the window. With a width of 200, the x values used
// here keep the two frames apart: 50 to 250 and 320 to 520.
HWND MakeFrame(const char* cls, PFNWP proc, LONG x, HWND* client) {
    WinRegisterClass(0, cls, proc, 0, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, cls, cls, 0, 0, 1, client);
    WinSetWindowPos(frame, HWND_TOP, x, 100, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return frame;
}

// A point in the middle of a window, on the desktop.
POINTL Middle(HWND hwnd) {
    SWP s = WindowPos(hwnd);
    POINTL p{s.cx / 2, s.cy / 2};
    // The point starts in the window's own coordinates, while the mouse is moved in those of the
    // desktop.
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

// Puts source and target on separate threads, so drag messages have to cross between them. The
// log, the answer and the results are globals, because plain window procedures use them, and are
// therefore reset before each test.
struct DragDrop : ::testing::Test {
    PmThread sourceThread, targetThread;  // the windows live on two threads
    HWND sourceFrame = 0, source = 0, targetFrame = 0, target = 0;

    void SetUp() override {
        targetLog.clear();
        dropNames.clear();
        targetAnswer = DOR_DROP;
        dragResult = 0;
        conversationsEnded = 0;
        targetFrame = targetThread.Run([&] { return MakeFrame("DragTarget", TargetProc, 320, &target); });
        sourceFrame = sourceThread.Run([&] { return MakeFrame("DragSource", SourceProc, 50, &source); });
        // Lets both threads finish their start-up messages before any mouse input is given.
        ASSERT_TRUE(WaitIdle());
    }
    void TearDown() override {
        // A window has to be destroyed by the thread that created it.
        sourceThread.Run([&] { WinDestroyWindow(sourceFrame); });
        targetThread.Run([&] { WinDestroyWindow(targetFrame); });
    }
    // Button 2 down on the source and moved: the drag loop runs then.
    void BeginDrag() {
        POINTL p = Middle(source);
        MoveMouse(p.x, p.y);
        os2::pm::InjectMouseButton(2, true);
        // Moving 10 units with the button down turns the press into WM_BEGINDRAG. The button stays
        // down on return, so the test decides how the drag ends.
        MoveMouse(p.x + 10, p.y);
        ASSERT_TRUE(WaitIdle());
    }
    // Returns a copy made under the lock, so a test can examine it while the target goes on
    // logging.
    std::vector<std::string> Log() {
        std::lock_guard g(logMutex);
        return targetLog;
    }
};

TEST_F(DragDrop, ReleasingOverAnAcceptingWindowDropsThere) {
    BeginDrag();
    POINTL t = Middle(target);
    MoveMouse(t.x, t.y);
    MoveMouse(t.x + 5, t.y + 5);
    ASSERT_TRUE(WaitIdle());
    os2::pm::InjectMouseButton(2, false);
    // The release is handled on the source's thread, so the test waits until DrgDrag has returned
    // there.
    ASSERT_TRUE(WaitUntil([] { return dragResult != 0; }));
    EXPECT_EQ(dragResult.load(), target);
    auto log = Log();
    // The number of drag-over messages is not fixed, so just the first and last entries are
    // compared.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front(), "over");
    EXPECT_EQ(log.back(), "drop");
    ASSERT_EQ(dropNames.size(), 1u);
    EXPECT_EQ(dropNames[0], "C:\\TMP\\|QP_DRAG.TXT");
    EXPECT_EQ(conversationsEnded.load(), 1);
    // The drag loop must have given up the mouse capture.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(DragDrop, ARefusingWindowGetsLeaveAndNoDrop) {
    targetAnswer = DOR_NODROP;
    BeginDrag();
    POINTL t = Middle(target);
    MoveMouse(t.x, t.y);
    ASSERT_TRUE(WaitIdle());
    os2::pm::InjectMouseButton(2, false);
    ASSERT_TRUE(WaitUntil([] { return dragResult != 0; }));
    EXPECT_EQ(dragResult.load(), HWND(1));
    auto log = Log();
    ASSERT_FALSE(log.empty());
    // On release a refusing target is told that the drag has left, and DM_DROP is not sent.
    EXPECT_EQ(log.back(), "leave");
    EXPECT_TRUE(dropNames.empty());
}

TEST_F(DragDrop, EscapeCancelsTheDrag) {
    BeginDrag();
    POINTL t = Middle(target);
    MoveMouse(t.x, t.y);
    ASSERT_TRUE(WaitIdle());
    PressKey(VK_ESC);
    ASSERT_TRUE(WaitUntil([] { return dragResult != 0; }));
    EXPECT_EQ(dragResult.load(), HWND(1));
    EXPECT_EQ(Log().back(), "leave");
    // The button is still down after Escape. Letting it go restores the input state for later
    // tests and checks that a late release does not drop anything.
    os2::pm::InjectMouseButton(2, false);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(dropNames.empty());
}

TEST_F(DragDrop, FilesFromTheLinuxDesktopArriveAsFileItems) {
    // No source window takes part here: the mouse position chooses the window that receives the
    // files.
    POINTL t = Middle(target);
    MoveMouse(t.x, t.y);
    ASSERT_TRUE(WaitIdle());
    os2::pm::InjectFileDrop({"/tmp/dropdir/a.txt", "/tmp/dropdir/b c.txt"});
    ASSERT_TRUE(WaitUntil([] {
        std::lock_guard g(logMutex);
        return dropNames.size() == 2;
    }));
    for (const std::string& n : dropNames) {
        std::string folder = n.substr(0, n.find('|'));
        EXPECT_NE(folder.find("dropdir"), std::string::npos) << n;
        // The container must end in a separator, so that container and source name join into a
        // full path.
        EXPECT_TRUE(folder.back() == '\\' || folder.back() == '/') << n;
    }
    EXPECT_EQ(dropNames[0].substr(dropNames[0].find('|') + 1), "a.txt");
    // The space in the second name must survive the way through the drag item.
    EXPECT_EQ(dropNames[1].substr(dropNames[1].find('|') + 1), "b c.txt");
    EXPECT_EQ(Log().back(), "drop");
}

}  // namespace
