// Closing a running editor's windows: the question for every unsaved
// buffer in its order (other edit windows from the last down, buffers no
// window shows, the current window last), Cancel keeping what is left,
// DiscardAll, clones, unnamed buffers, the last-files list, the settings
// file written once at the end and the one notice to the file manager.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <deque>
#include <filesystem>
#include "editor/engine/CursorMoves.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/startup/IniFile.h"
#include "editor/windows/RestoreRecords.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

// Answers the boxes in turn with the given answers (the last one repeats)
// and records the captions.
struct Answers {
    // The list must hold at least one answer, since front() on an empty deque is undefined. The
    // hook is global and captures this object, so it applies to the boxes shown during the
    // object's lifetime.
    explicit Answers(std::deque<ULONG> a) : answers(std::move(a)) {
        BoxHook() = [this](const std::string& caption, const std::string&, ULONG) {
            // The hook can run on the editor's thread while the test thread polls Captions, so
            // both take the lock.
            std::lock_guard lock(mutex);
            captions.push_back(caption);
            ULONG r = answers.front();
            if (answers.size() > 1) answers.pop_front();
            return r;
        };
    }
    // Removes the hook before the members go, because a later box would otherwise call into a dead
    // object.
    ~Answers() { BoxHook() = nullptr; }
    std::vector<std::string> Captions() {
        std::lock_guard lock(mutex);
        return captions;
    }
    std::mutex mutex;
    std::deque<ULONG> answers;
    std::vector<std::string> captions;
};

void StartThree(EditorSession& s, bool modified) {
    std::string a = s.Write("a.txt", "alpha\n"), b = s.Write("b.txt", "beta\n"), c = s.Write("c.txt", "gamma\n");
    s.Start(a + " " + b + " " + c);
    // A failed ASSERT in a helper leaves just the helper; the calling test still goes on.
    ASSERT_EQ(s.MainAt(0)->EWndCount, 3);
    s.pm.Run([&] {
        // Makes window 0 current, which puts it last in the closing order and fixes the order of
        // questions as windows 3, 2, 1.
        MakeCurrent(s.MainAt(0), 0, 0);
        for (LONG b = 0; b < 3; ++b) s.Buffer(0, b)->Modified = modified;
    });
}

void CloseMain(EditorSession& s) {
    // Posted rather than sent, so the test gets control back without waiting for the questions and
    // the closing to finish.
    s.pm.Run([&] { WinPostMsg(s.MainAt(0)->hWndFrame, WM_CLOSE, MPVOID, MPVOID); });
}

quillpad::IniSettings ReadBack(EditorSession& s) {
    quillpad::IniSettings ini;
    // Defaults are filled in first and the file is read over them, so the result shows what
    // reached the disk and not the running editor's memory.
    quillpad::InitIniSettings(ini, false);
    quillpad::IniContext ctx;
    ctx.iniDir = os2::DrivePathOf(s.dir);
    // ASSERT can't be used in a function that returns a value, so after a failed read the caller
    // still goes on with this record.
    EXPECT_TRUE(quillpad::ReadIniSettings(ctx, ini));
    return ini;
}

// Counts the times a file of that name was put in place in a folder.
struct FileWrites {
    FileWrites(const std::string& dir, std::string n) : name(std::move(n)) {
        // Non-blocking, so that the read in Count fails once the pending events are used up, which
        // ends its loop instead of hanging the test.
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Counting starts here, so anything written before the object is built is left out. A
        // single save may raise more than one of these events, which is why tests compare with a
        // measured save and not with 1.
        inotify_add_watch(fd, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileWrites() { close(fd); }
    // Adds the events that arrived since the last call to a running total, so a second call does
    // not start again from zero.
    int Count() {
        // The events are read in place through a cast pointer, so the buffer needs their
        // alignment.
        alignas(inotify_event) char buf[8192];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                if (e->len && name == e->name) ++count;
                // Events vary in length: len counts the name with its padding, and stepping by the
                // struct alone would land inside the name.
                p += sizeof(inotify_event) + e->len;
            }
        return count;
    }
    int fd = -1, count = 0;
    std::string name;
};

// The writes one WriteIniSettings over an existing file makes, measured
// on a folder of its own.
int WritesOfOneSave() {
    // mkdtemp writes the chosen name into this array, so it can't be a string literal.
    char tmpl[] = "/tmp/qp_iniwrites_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    quillpad::IniSettings ini;
    quillpad::InitIniSettings(ini, false);
    quillpad::IniContext ctx;
    ctx.iniDir = os2::DrivePathOf(dir);
    // Creates the file before the watch exists, so that the measured save is one that replaces an
    // existing file, with none of these events counted.
    quillpad::WriteIniSettings(ctx, ini);
    FileWrites writes(dir, "QUILLPAD.INI");
    quillpad::WriteIniSettings(ctx, ini);
    int n = writes.Count();
    std::filesystem::remove_all(dir);
    return n;
}

TEST(EditorClose, ThreeModifiedWindowsAreAskedFromTheLastDownAndTheSettingsAreWrittenOnce) {
    const int oneSave = WritesOfOneSave();
    ASSERT_GT(oneSave, 0);
    EditorSession s;
    StartThree(s, true);
    HQUEUE queue = 0;
    // The process id in the name keeps test processes running side by side from sharing a queue.
    ASSERT_EQ(DosCreateQueue(&queue, QUE_FIFO, ("\\QUEUES\\QPCLOSE" + std::to_string(getpid())).c_str()), NO_ERROR);
    s.tw->hqManager = queue;
    // Built after the editor has started, so writes made during the start do not count against the
    // close.
    FileWrites writes(s.dir, "QUILLPAD.INI");
    Answers answers({MBID_NO});
    CloseMain(s);
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    EXPECT_EQ(answers.Captions(), (std::vector<std::string>{"Window 3 - buffer 3 file not saved",
                                                            "Window 2 - buffer 2 file not saved",
                                                            "Window 1 - buffer 1 file not saved"}));
    EXPECT_EQ(writes.Count(), oneSave) << "QUILLPAD.INI is written once";
    quillpad::IniSettings ini = ReadBack(s);
    // The list runs opposite to the closing order: c.txt closed first and stands third, a.txt
    // closed last and stands first.
    EXPECT_EQ(std::string(ini.lastList[0]), s.Drive("a.txt"));
    EXPECT_EQ(std::string(ini.lastList[1]), s.Drive("b.txt"));
    EXPECT_EQ(std::string(ini.lastList[2]), s.Drive("c.txt"));
    ULONG elements = 0;
    DosQueryQueue(queue, &elements);
    EXPECT_EQ(elements, 1u) << "one notice per close";
    REQUESTDATA request{};
    ULONG size = 0;
    PVOID data = nullptr;
    BYTE priority = 0;
    // DCWW_NOWAIT makes an empty queue an error here instead of a wait without end.
    ASSERT_EQ(DosReadQueue(queue, &request, &size, &data, 0, DCWW_NOWAIT, &priority, 0), NO_ERROR);
    EXPECT_EQ(request.ulData, ULONG(getpid()));
    // Cleared before the queue is closed, so the thread's data no longer holds a handle that is
    // about to become invalid.
    s.tw->hqManager = 0;
    DosCloseQueue(queue);
}

TEST(EditorClose, CancelInTheSecondQuestionKeepsTheFirstTwoWindows) {
    EditorSession s;
    StartThree(s, true);
    Answers answers({MBID_NO, MBID_CANCEL});
    CloseMain(s);
    // After a Cancel the main object stays, so its disappearance can't mark the end; the second
    // caption does.
    ASSERT_TRUE(WaitUntil([&] { return answers.Captions().size() == 2; }));
    // The caption is recorded before the answer is returned, so the editor still has to act on the
    // Cancel before its state can be checked.
    ASSERT_TRUE(WaitIdle());
    MainWindow* m = s.MainAt(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Closing, 0);
    EXPECT_EQ(m->Ready, 1);
    EXPECT_EQ(m->EWndCount, 2);
    EXPECT_NE(s.Edit(0, 0), nullptr);
    EXPECT_NE(s.Edit(0, 1), nullptr);
    // Cancel stops the closing but does not undo it: window 3 was answered with No before and
    // stays gone with its buffer.
    EXPECT_EQ(s.Edit(0, 2), nullptr);
    EXPECT_EQ(s.Edit(0, 1)->Closing, 0);
    EXPECT_NE(s.Buffer(0, 1), nullptr);
    EXPECT_EQ(s.Buffer(0, 2), nullptr);
    EXPECT_EQ(os2::pmtest::WindowText(m->hWndFrame).find("Closing"), std::string::npos);
}

TEST(EditorClose, DiscardAllAsksNothing) {
    EditorSession s;
    StartThree(s, true);
    s.pm.Run([&] { s.MainAt(0)->DiscardAll = 1; });
    // Cancel is the telling answer: if a box did appear, the editor would stay open and the wait
    // below would fail.
    Answers answers({MBID_CANCEL});
    CloseMain(s);
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    EXPECT_TRUE(answers.Captions().empty());
    EXPECT_TRUE(std::filesystem::exists(s.dir + "/a.txt"));
}

TEST(EditorClose, ABufferNoWindowShowsIsAskedAboutAndACloneStays) {
    EditorSession s;
    std::string a = s.Write("a.txt", "alpha\n"), b = s.Write("b.txt", "beta\n");
    s.Start(a + " " + b);
    MainWindow* m = s.MainAt(0);
    ASSERT_EQ(m->EWndCount, 2);
    // Window 1 shows buffer 0 too: buffer 1 is hidden.
    s.pm.Run([&] {
        ShowBufferInWindow(s.Cursor(0, 1), 1, 0);
        // Set directly, without an edit, so that the buffer no window shows counts as unsaved.
        s.Buffer(0, 1)->Modified = 1;
    });
    ASSERT_EQ(s.Edit(0, 1)->EBuf, 0);
    // Closing window 1 leaves the clone's buffer to window 0.
    s.pm.Run([&] { CloseEditWindow(m, 1); });
    ASSERT_NE(s.Buffer(0, 0), nullptr);
    EXPECT_EQ(s.Edit(0, 0)->EBuf, 0);
    // Installed after window 1 is closed, so the one caption waited for belongs to the closing of
    // the main window.
    Answers answers({MBID_CANCEL});
    CloseMain(s);
    ASSERT_TRUE(WaitUntil([&] { return answers.Captions().size() == 1; }));
    EXPECT_EQ(answers.Captions()[0], "Hidden buffer 2 file not saved") << "named by the buffer, not by a window";
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(s.MainAt(0), nullptr) << "Cancel for the hidden buffer keeps the window";
    EXPECT_NE(s.Buffer(0, 1), nullptr);
    EXPECT_NE(s.Edit(0, 0), nullptr);
    EXPECT_EQ(s.MainAt(0)->Closing, 0);
}

TEST(EditorClose, NewAndCloseCyclesReleaseTheirUnnamedBuffers) {
    EditorSession s;
    s.Start(s.Write("a.txt", "alpha\n"));
    MainWindow* m = s.MainAt(0);
    for (int i = 0; i < 25; ++i) {
        LONG w = s.pm.Run([&] { return OpenNewFile(m, 0); });
        // Window 0 is taken by a.txt, so a new window has to get a higher index; 0 or less counts
        // as a failure.
        ASSERT_GT(w, 0) << "cycle " << i;
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(s.pm.Run([&] { return CloseEditWindow(m, w); })) << "cycle " << i;
    }
    // A buffer left behind in each cycle would bring the count to 26 instead of 1.
    EXPECT_EQ(m->BufCount, 1);
    EXPECT_EQ(m->EWndCount, 1);
}

TEST(EditorClose, AFileReopensWithItsCursorBlockAndWrapColumnAfterARestart) {
    EditorSession s;
    const std::string name = s.Write("long.txt", std::string(3000, 'x') + "\n");
    const std::string other = s.Write("other.txt", "short\n");
    s.Start(name);
    s.pm.Run([&] {
        EditCursor* cur = s.Cursor(0, 0);
        GoToOffset(cur, 1234, 1, 1);
        // The third value of each point is the offset, the part that is compared again after the
        // restart.
        cur->BlockBegin = BlockPoint{5, 1, 4};
        cur->BlockEnd = BlockPoint{12, 1, 11};
        s.Buffer(0, 0)->WrapColumn = 66;
    });
    CloseMain(s);
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    quillpad::IniSettings ini = ReadBack(s);
    EXPECT_EQ(std::string(ini.editOptions[0].FileName), name);
    EXPECT_EQ(ini.editOptions[0].CursorState[0], 1234);
    EXPECT_EQ(ini.editOptions[0].RightMargin, 66);

    // A second start after the close: the file opens in edit window 1 this
    // time and still finds its record by name.
    qptest::NextEditorThread next(s);
    next.Start(other + " " + name);
    ASSERT_NE(s.MainAt(0), nullptr);
    // The file is loaded and its cursor put back while the test is already running on, so both the
    // window and the offset are waited for.
    ASSERT_TRUE(WaitUntil([&] { return s.Cursor(0, 1) && s.Cursor(0, 1)->CursorOffset == 1234; }));
    EditCursor* cur = s.Cursor(0, 1);
    EXPECT_EQ(cur->BlockBegin.offset, 4);
    EXPECT_EQ(cur->BlockEnd.offset, 11);
    EXPECT_EQ(s.Buffer(0, 1)->WrapColumn, 66);
    // The file now in window 0 must not inherit the offset 1234 saved from that window in the
    // first run.
    EXPECT_EQ(s.Cursor(0, 0)->CursorOffset, 0);
}

TEST(EditorClose, ARecordBeyondTheShorterFileLeavesTheCursorAtTheStart) {
    EditorSession s;
    const std::string name = s.Write("f.txt", std::string(3000, 'y') + "\n");
    s.Start(name);
    s.pm.Run([&] {
        GoToOffset(s.Cursor(0, 0), 2500, 1, 1);
        s.Buffer(0, 0)->WrapColumn = 40;
    });
    CloseMain(s);
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    // The file shrinks from 3001 bytes to 5 while no editor is running, so the saved offset 2500
    // lies far past its end.
    s.Write("f.txt", "tiny\n");
    qptest::NextEditorThread next(s);
    next.Start(name);
    ASSERT_NE(s.Buffer(0, 0), nullptr);
    EXPECT_EQ(s.Cursor(0, 0)->CursorOffset, 0);
    EXPECT_EQ(s.Buffer(0, 0)->WrapColumn, 40) << "the options still apply";
}

TEST(EditorClose, AModifiedBufferStoresOnlyItsOptionsAndADeletedFileNothing) {
    EditorSession s;
    const std::string a = s.Write("a.txt", std::string(500, 'a') + "\n");
    const std::string b = s.Write("b.txt", std::string(500, 'b') + "\n");
    s.Start(a + " " + b);
    s.pm.Run([&] {
        GoToOffset(s.Cursor(0, 0), 100, 1, 1);
        GoToOffset(s.Cursor(0, 1), 200, 1, 1);
        s.Buffer(0, 0)->Modified = 1;
        MakeCurrent(s.MainAt(0), 0, 0);
    });
    // Removed while its buffer is still open, so the close meets an unmodified text whose file no
    // longer exists.
    std::filesystem::remove(s.dir + "/b.txt");
    Answers answers({MBID_NO});
    CloseMain(s);
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    quillpad::IniSettings ini = ReadBack(s);
    EXPECT_EQ(std::string(ini.editOptions[0].FileName), a);
    EXPECT_EQ(ini.editOptions[0].CursorState[0], 0) << "an unsaved text's cursor means nothing for the file";
    // Checks just that the offset 200 was not stored; what else the second record holds is left
    // open.
    EXPECT_NE(ini.editOptions[1].CursorState[0], 200) << "no record for a file that is gone";
}

}  // namespace
