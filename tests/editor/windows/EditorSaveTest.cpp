// Saving from the windows of a running editor: the question when a changed
// window closes (Yes writes the file, No leaves it, Cancel keeps the
// window), Save As for a buffer without a file, and the autosave copy that
// the autosave thread writes and the close deletes.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "Autosave.h"
#include "EditorSession.h"
#include "EngineBridge.h"
#include "EngineSettings.h"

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

}  // namespace
