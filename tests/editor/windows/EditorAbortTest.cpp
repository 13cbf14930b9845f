// The editor's close-down from the file manager's side: CloseQuillpad
// without an editor, an abort that still tears every window down, the
// autosave thread keeping Main until it has ended, and AbortQuillpad after
// a trap clearing the file manager's entry of its editor thread.
#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <cstring>
#include "editor/engine/save/Autosave.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/engine/EngineSettings.h"
#include "tarncore/BlockRefs.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

// The file manager's queue for the editor's notices.
struct ManagerQueue {
    // The process id in the queue name keeps test processes that run at the same time apart. The
    // session is held by reference, so it has to be declared before the queue and outlive it.
    explicit ManagerQueue(EditorSession& s) : session(s) {
        DosCreateQueue(&queue, QUE_FIFO, ("\\QUEUES\\QPABORT" + std::to_string(getpid())).c_str());
        s.tw->hqManager = queue;
    }
    ~ManagerQueue() {
        // The handle is taken out of the shared record before the queue is closed, so that no
        // later notice is sent to a closed queue.
        session.tw->hqManager = 0;
        DosCloseQueue(queue);
    }
    ULONG Elements() {
        ULONG n = 0;
        DosQueryQueue(queue, &n);
        return n;
    }
    EditorSession& session;
    HQUEUE queue = 0;
};

TEST(EditorAbort, CloseWithoutAnEditorOnlyClearsTheFieldsAndEndsTheObjectWindowsLoop) {
    EditorSession s;
    ManagerQueue q(s);
    // Values left over on purpose, so that the zeros below prove the close cleared them.
    s.tw->hwndMainFrames[3] = 77;
    s.tw->OpenAtLine = 12;
    EXPECT_NE(s.pm.Run([] { return CloseQuillpad(nullptr); }), 0) << "WM_CLOSE went to the object window";
    EXPECT_EQ(s.tw->hwndMainFrames[3], 0u);
    EXPECT_EQ(s.tw->OpenAtLine, 0u);
    EXPECT_EQ(s.tw->EditorClosing, 0u);
    EXPECT_EQ(q.Elements(), 0u) << "no editor, no notice";
}

TEST(EditorAbort, AnAbortStillTearsEveryWindowDownAndTellsTheFileManagerOnce) {
    EditorSession s;
    ManagerQueue q(s);
    s.Start(s.Write("a.txt", "alpha\r\n") + " " + s.Write("b.txt", "beta\r\n"));
    // Both handles are fetched while the editor lives: after the close there is no Main and no
    // window record left to ask.
    const HWND frame = s.MainAt(0)->hWndFrame;
    const HWND edit = s.Edit(0, 1)->hWndFrame;
    s.pm.Run([] {
        MainObject()->Abort = 1;
        CloseQuillpad(nullptr);
    });
    EXPECT_EQ(MainObject(), nullptr);
    EXPECT_FALSE(s.pm.Run([&] { return WinIsWindow(0, frame) != 0; })) << "the main window is gone";
    EXPECT_FALSE(s.pm.Run([&] { return WinIsWindow(0, edit) != 0; })) << "and its edit windows";
    EXPECT_EQ(MainWindowAt(0), nullptr);
    EXPECT_EQ(q.Elements(), 1u);
}

TEST(EditorAbort, WhatTheAutosaveThreadReadsWaitsForItsEnd) {
    // Atomic because the second callback runs on the autosave thread while this thread polls the
    // value.
    std::atomic<int> ran{0};
    ASSERT_EQ(qp::AutosaveRunning().load(), 0);
    qp::WhenAutosaveEnded([&] { ++ran; });
    EXPECT_EQ(ran.load(), 1) << "no thread: at once";

    EditorSession s;
    // The settings must be in place before Start, or no autosave thread would be there to wait
    // for.
    s.Prefs([](quillpad::SettingsRecord& r) {
        r.AutoSave = 1;
        r.AutoSaveTime = 1;
    });
    s.Start(s.Write("a.txt", "alpha\r\n"), false);
    // The callback below is only kept if the thread already counts as running; registered too
    // early it would run at once and the next check would fail.
    ASSERT_TRUE(WaitUntil([] { return qp::AutosaveRunning().load() != 0; }));
    Main* main = MainObject();
    ASSERT_NE(main, nullptr);
    qp::WhenAutosaveEnded([&] { ++ran; });
    EXPECT_EQ(ran.load(), 1) << "kept while the thread runs";
    // Told as the close tells it: again until it has ended (before its
    // first wait it switches itself on).
    EXPECT_TRUE(WaitUntil([&] {
        s.pm.Run([&] { StopAutosave(main); });
        return ran.load() == 2;
    })) << "run by the thread as it ends";
    EXPECT_EQ(qp::AutosaveRunning().load(), 0);
    // Closed only after the autosave thread has ended, so Main can go at once and MainObject() is
    // null right after the call.
    s.pm.Run([] { CloseQuillpad(nullptr); });
    EXPECT_EQ(MainObject(), nullptr);
}

TEST(EditorAbort, AfterATrapTheFileManagersEntryOfTheEditorThreadIsCleared) {
    EditorSession s;
    s.Start(s.Write("a.txt", "alpha\r\n"));
    const TID tid = 4711;
    s.app->tidObjEditor = tid;
    s.app->aThreads[5].tid = tid;
    std::strcpy(s.app->aThreads[5].szText, "ObjEditor");
    // The neighbouring entry differs by one, which shows that the entry is picked by its exact
    // thread id.
    s.app->aThreads[6].tid = tid + 1;
    // Zeroed first, so the reference found afterwards must have been written by the abort.
    s.tw->pThreadCount = 0;
    quillpad::Editor().TrapFlag = 1;
    s.pm.Run([] { AbortQuillpad(nullptr); });
    // The flag is process-wide, so it is reset right after the call and before any check;
    // otherwise later tests would close as if after a trap.
    quillpad::Editor().TrapFlag = 0;
    EXPECT_EQ(MainObject(), nullptr);
    EXPECT_EQ(s.app->aThreads[5].tid, 0u);
    EXPECT_EQ(s.app->aThreads[5].szText[0], 0);
    EXPECT_EQ(s.app->aThreads[6].tid, tid + 1) << "other threads' entries stay";
    EXPECT_EQ(s.app->tidObjEditor, 0u);
    EXPECT_EQ(s.wnd->hwndObjEditor, 0u);
    EXPECT_EQ(s.tw->pThreadCount, TwBlockRef(&quillpad::Editor().ThreadCount)) << "the counter itself, not the word before";
    // The abort has cleared this handle. It is put back from the session's own copy so that the
    // session ends with the value it knows.
    s.wnd->hwndObjEditor = s.objEditor;
}

}  // namespace
