// Saving from the windows of a running editor: the question when a changed
// window closes (Yes writes the file, No leaves it, Cancel keeps the
// window), Save As for a buffer without a file, and the autosave copy that
// the autosave thread writes and the close deletes.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "editor/engine/save/Autosave.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/windows/EngineBridge.h"
#include "editor/windows/EditorIds.h"
#include "editor/engine/EngineSettings.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Types into edit window 0 of main window 0.
void TypeInto(EditorSession& s, const std::string& text) {
    s.pm.Run([&] {
        EditWindow* w = s.Edit(0, 0);
        WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
        WinSetFocus(HWND_DESKTOP, w->hWndClient);
    });
    os2::pmtest::TypeText(text);
}

void CloseMain(EditorSession& s) {
    s.pm.Run([&] { WinPostMsg(s.MainAt(0)->hWndFrame, WM_CLOSE, MPVOID, MPVOID); });
}

TEST(EditorSave, YesToTheQuestionWritesTheFileBeforeTheWindowCloses) {
    EditorSession s;
    s.Start(s.Write("a.txt", "alpha\r\n"));
    TypeInto(s, "Z");
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "Zalpha\r\n"; }));
    s.answer = MBID_YES;
    CloseMain(s);
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    EXPECT_TRUE(s.SawBox("Window 1 - buffer 1 file not saved"));
    EXPECT_EQ(ReadAll(s.dir + "/a.txt"), "Zalpha\r\n");
    EXPECT_EQ(ReadAll(s.dir + "/a.bak"), "alpha\r\n") << "the old version is the backup";
}

TEST(EditorSave, NoLeavesTheFileAsItWas) {
    EditorSession s;
    s.Start(s.Write("a.txt", "alpha\r\n"));
    TypeInto(s, "Z");
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "Zalpha\r\n"; }));
    s.answer = MBID_NO;
    CloseMain(s);
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    EXPECT_EQ(ReadAll(s.dir + "/a.txt"), "alpha\r\n");
    EXPECT_FALSE(std::filesystem::exists(s.dir + "/a.bak"));
}

TEST(EditorSave, SaveAsGivesANewBufferItsFileAndTitle) {
    EditorSession s;
    s.Start(s.Write("a.txt", "alpha\r\n"));
    const std::string target = s.Drive("new.txt");
    std::string asked;
    FileDialogHook() = [&](const std::string& title, const std::string&, std::string* name) {
        asked = title;
        *name = target;
        return true;
    };
    BOOL saved = s.pm.Run([&] { return SaveBufferAs(s.MainAt(0), 0); });
    EXPECT_TRUE(saved);
    EXPECT_EQ(asked, "Save file as");
    EXPECT_EQ(ReadAll(s.dir + "/new.txt"), "alpha\r\n");
    EXPECT_EQ(std::string(s.Buffer(0, 0)->FileName), target);
    char title[300] = {};
    s.pm.Run([&] { WinQueryWindowText(s.Edit(0, 0)->hWndFrame, sizeof title, title); });
    EXPECT_NE(std::string(title).find("new.txt"), std::string::npos) << title;
    FileDialogHook() = [](const std::string&, const std::string&, std::string*) { return false; };
    EXPECT_FALSE(s.pm.Run([&] { return SaveBufferAs(s.MainAt(0), 0); })) << "a cancelled dialog saves nothing";
}

TEST(EditorSave, TheAutosaveThreadWritesTheCopyAndTheCloseDeletesIt) {
    EditorSession s;
    s.Prefs([](quillpad::SettingsRecord& r) {
        r.AutoSave = 1;
        r.AutoSaveTime = 1;
    });
    // An autosave minute of 50 ms for this test.
    const LONG minute = ::Settings().AutosaveMinuteMs;
    ::Settings().AutosaveMinuteMs = 50;
    s.Start(s.Write("a.txt", "alpha\r\n"), false);
    ASSERT_TRUE(WaitUntil([&] { return s.Buffer(0, 0) && s.Buffer(0, 0)->Displayed; }));
    EXPECT_TRUE(WaitUntil([] { return qp::AutosaveRunning().load() != 0; })) << "the start runs the autosave thread";
    TypeInto(s, "Z");
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "Zalpha\r\n"; }));
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(s.dir + "/a.bka") == "Zalpha\r\n"; }))
        << "the changed text reaches its autosave copy";
    EXPECT_EQ(ReadAll(s.dir + "/a.txt"), "alpha\r\n") << "the file itself is not written";
    s.answer = MBID_NO;
    CloseMain(s);
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    EXPECT_FALSE(std::filesystem::exists(s.dir + "/a.bka")) << "the close deletes the copy";
    EXPECT_EQ(qp::AutosaveRunning().load(), 0) << "the thread has ended with the editor";
    ::Settings().AutosaveMinuteMs = minute;
}

// Buffers closed while the autosave thread goes round every millisecond
// (each reopen takes another of the 20 edit windows):
// the round looks at the buffers on the window thread, so a closing buffer
// is never given a new autosave copy behind the close.
TEST(EditorSave, ABufferClosedWhileTheAutosaveThreadRunsLeavesNoCopy) {
    EditorSession s;
    s.Prefs([](quillpad::SettingsRecord& r) {
        r.AutoSave = 1;
        r.AutoSaveTime = 1;
    });
    const LONG minute = ::Settings().AutosaveMinuteMs;
    ::Settings().AutosaveMinuteMs = 1;
    const std::string file = s.Write("a.txt", "alpha\r\n");
    s.answer = MBID_NO;
    auto copies = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(s.dir))
            if (e.path().extension().string().rfind(".bk", 0) == 0) ++n;
        return n;
    };
    // The buffer that holds the file (a reopen may take another index).
    auto fileBuffer = [&] {
        return s.pm.Run([&] {
            for (LONG b = 0; b < kBuffersPerMain; ++b)
                if (EditBuffer* buf = s.Buffer(0, b); buf && buf->Displayed && file == buf->FileName) return b;
            return LONG(kNoIndex);
        });
    };
    for (int round = 0; round < 15; ++round) {
        s.Start(file, false);
        LONG b = kNoIndex;
        ASSERT_TRUE(WaitUntil([&] { return (b = fileBuffer()) != kNoIndex; })) << "round " << round;
        s.pm.Run([&] { s.Buffer(0, b)->Modified = 1; });
        ASSERT_TRUE(WaitUntil([&] { return ReadAll(s.dir + "/a.bka") == "alpha\r\n"; })) << "round " << round;
        s.pm.Run([&] { WinSendMsg(s.MainAt(0)->hWndClient, WM_QP_CLOSEBUFFER, MPFROMLONG(b), MPVOID); });
        ASSERT_EQ(fileBuffer(), kNoIndex) << "round " << round;
        // A few rounds of the thread after the close: still no copy.
        EXPECT_FALSE(WaitUntil([&] { return copies() > 0; }, std::chrono::milliseconds(20))) << "round " << round;
    }
    ::Settings().AutosaveMinuteMs = minute;
}

// Closing while the thread goes round every millisecond with a changed
// buffer: the thread is often in the middle of asking the window for its
// round when the close waits for it to end. The close serves the question
// and the thread has ended when the editor has.
TEST(EditorSave, TheCloseEndsAnAutosaveThreadThatIsAskingTheWindow) {
    for (int round = 0; round < 5; ++round) {
        EditorSession s;
        s.Prefs([](quillpad::SettingsRecord& r) {
            r.AutoSave = 1;
            r.AutoSaveTime = 1;
        });
        const LONG minute = ::Settings().AutosaveMinuteMs;
        ::Settings().AutosaveMinuteMs = 1;
        s.Start(s.Write("a.txt", "alpha\r\n"), false);
        ASSERT_TRUE(WaitUntil([&] { return s.pm.Run([&] { return s.Buffer(0, 0) && s.Buffer(0, 0)->Displayed; }); }));
        s.pm.Run([&] { s.Buffer(0, 0)->Modified = 1; });
        ASSERT_TRUE(WaitUntil([&] { return ReadAll(s.dir + "/a.bka") == "alpha\r\n"; })) << "round " << round;
        s.answer = MBID_NO;
        const auto start = std::chrono::steady_clock::now();
        CloseMain(s);
        ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; })) << "round " << round;
        EXPECT_EQ(qp::AutosaveRunning().load(), 0) << "round " << round;
        EXPECT_FALSE(std::filesystem::exists(s.dir + "/a.bka")) << "round " << round;
        // Not a timing goal: a close that waited out its 10 s for the thread.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9)) << "round " << round;
        ::Settings().AutosaveMinuteMs = minute;
    }
}

}  // namespace
