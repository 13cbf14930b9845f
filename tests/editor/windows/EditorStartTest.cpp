// The editor started through StartEditor on a headless desktop: files
// placed in main and edit windows, the reuse rules, missing files, the
// start line, the code page of a file, trapped and interrupted loads, load
// requests, the main-window capacities and the close-down.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include "editor/windows/CommandSeams.h"
#include "editor/windows/EditorIds.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/startup/IniFile.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/StartWindows.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

TEST(EditorStart, FilesOpenInEditWindowsOfOneMainWindowAndABinaryAsHex) {
    EditorSession s;
    std::string a = s.Write("a.txt", "alpha\r\nbeta\r\n");
    // The explicit length keeps all 8 bytes: built from the literal alone, the string would end at
    // the zero byte after three. The zero and control bytes make this the file that has to open as
    // hex.
    std::string bin = s.Write("b.bin", std::string("\x01\x02\x03\x00\x05\x06zz", 8));
    // Both names go in as one argument text, each in quotes, and their order gives the indices
    // checked below: a.txt is 0, b.bin is 1.
    s.Start("\"" + a + "\" \"" + bin + "\"");
    MainWindow* m = s.MainAt(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->EWndCount, 2);
    EXPECT_EQ(m->BufCount, 2);
    EXPECT_EQ(s.Text(0, 0), "alpha\r\nbeta\r\n");
    EXPECT_EQ(s.Text(0, 1).size(), 8u);
    EXPECT_EQ(s.Buffer(0, 0)->IsText, 1);
    EXPECT_EQ(s.Buffer(0, 1)->FileIsHex, 1);
    EXPECT_EQ(s.Cursor(0, 1)->Hexedit, 1);
    EXPECT_NE(m->HexViews[1], nullptr);
    EXPECT_EQ(m->LaidOut, 1);
    EXPECT_NE(s.tw->hwndMainFrames[0], 0u);
    EXPECT_NE(s.tw->hwndEditClients[0], 0u);
    EXPECT_TRUE(s.Boxes().empty());
    std::string title = os2::pmtest::WindowText(m->hWndFrame);
    EXPECT_NE(title.find("Quillpad"), std::string::npos) << title;
}

TEST(EditorStart, AMissingFileIsReportedAndTheOthersStillOpen) {
    EditorSession s;
    std::string a = s.Write("a.txt", "here\n");
    // Three names in one start: a missing file, a good one, and the session's folder itself, since
    // Drive("") adds no name. The good file still lands in buffer 0, so a name that fails before
    // it uses up no index.
    s.Start(s.Drive("gone.txt") + " " + a + " " + s.Drive(""));
    ASSERT_NE(s.MainAt(0), nullptr);
    EXPECT_EQ(s.Text(0, 0), "here\n");
    bool reported = false;
    for (const auto& b : s.Boxes()) reported |= b.text.find("File not found.") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(EditorStart, AStartLineIsShownAndMarked) {
    EditorSession s;
    std::string a = s.Write("long.txt", Lines(500));
    // The line number travels in the shared block, not in the arguments, so it has to be set
    // before the start that is to use it.
    s.tw->OpenAtLine = 120;
    s.Start(a);
    EditCursor* cur = s.Cursor(0, 0);
    EditBuffer* buf = s.Buffer(0, 0);
    ASSERT_TRUE(cur && buf);
    ASSERT_TRUE(WaitUntil([&] { return cur->CursorLine == 120; }));
    ASSERT_NE(buf->LineMarks.get(), nullptr);
    EXPECT_NE(buf->LineMarks[120], 0);
    EXPECT_LE(cur->TopLine, 120);
    EXPECT_EQ(s.tw->OpenAtLine, 0u) << "the go-to line is used up";
    EXPECT_EQ(s.Edit(0, 0)->StartLine, 0);
}

TEST(EditorStart, AFileShowsInTheCodePageOfItsAttribute) {
    EditorSession s;
    std::string a = s.Write("cp.txt", "price \x9B 5\r\n");
    // The attribute has to be on the file before the start that loads it. Byte 0x9B is a cent sign
    // in code page 437 but another character in 850, so the page decides what the reader sees.
    ASSERT_TRUE(SetCodePageEA(a.c_str(), 437));
    s.Start(a);
    TextView* view = s.MainAt(0)->TextViews[0];
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->EACodePage.load(), 437);
    EXPECT_EQ(view->CodePage, 437);
    // The setting now differs from the file's 437, and the title is built again on the window
    // thread. The title has to name the file's page, not the 850 of the settings.
    quillpad::Settings().CodePage = 850;
    s.pm.Run([&] { SetEditWindowTitle(s.Edit(0, 0), 0, 0, 0, nullptr); });
    std::string title = os2::pmtest::WindowText(s.Edit(0, 0)->hWndFrame);
    EXPECT_EQ(title.substr(title.size() - 17), "  [CodePage: 437]") << title;
}

TEST(EditorStart, ALoadThatTrapsIsReportedAndNeverPassesForTheFile) {
    EditorSession s;
    std::string a = s.Write("a.txt", "first\n");
    std::string b = s.Write("b.txt", "second\n");
    s.Start(a);
    // Set only after a.txt has loaded, so the trap strikes the load of b.txt alone. The hook is
    // shared by all loads and is cleared again after that start.
    qp::LoadHooks().beforeLoad = [] {
        EXCEPTIONREPORTRECORD report{};
        report.ExceptionNum = XCPT_ACCESS_VIOLATION;
        DosRaiseException(&report);
    };
    s.Start(b);
    qp::LoadHooks().beforeLoad = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return s.SawBox("Quillpad Buffer Error"); }));
    EXPECT_EQ(quillpad::Editor().TrapFlag.load(), 0) << "the thread recovered";
    ASSERT_TRUE(WaitIdle());
    MainWindow* m = s.MainAt(0);
    EXPECT_EQ(m->EWndCount, 1) << "the trapped window closed";
    EXPECT_EQ(s.Text(0, 0), "first\n");
    std::ifstream log(s.dir + "/qp_error.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The log counts buffers from 1: a.txt holds index 0, so the trapped load at index 1 is
    // reported as buffer 2.
    EXPECT_NE(text.find("An access violation has occurred in Quillpad buffer 2."), std::string::npos);
}

TEST(EditorStart, EscapeStopsALoadAndLeavesWhatWasRead) {
    EditorSession s;
    std::string small = s.Write("small.txt", "x\n");
    std::string big = s.Write("big.txt", std::string(100000, 'b'));
    s.Start(small);
    // Made after the first start, so that small.txt loads unhindered. Being declared after the
    // session, it is also destroyed first: it releases any held load and waits for the load
    // threads to end before the session closes the editor.
    qptest::HeldLoad held;
    FileDialogHook() = [&](const std::string&, const std::string&, std::string* name) {
        *name = big;
        return true;
    };
    s.Focus(0, 0);
    // Posted, not sent: Run returns at once and leaves the test thread free to press Esc while the
    // load is held after its first block.
    s.pm.Run([&] { WinPostMsg(s.Edit(0, 0)->hWndClient, WM_QP_LOADFILE, MPVOID, MPVOID); });
    ASSERT_TRUE(WaitUntil([&] { return held.reading.load(); }));
    os2::pmtest::PressKey(VK_ESC);
    // The flag falls while the load thread is still held, so Esc does not wait for the thread. The
    // buffer is examined only after the release, when the thread count is back at 0. Of the 100000
    // bytes, just the first block of 8192 is then there.
    ASSERT_TRUE(WaitUntil([&] { return s.Buffer(0, 0)->LoadingFile.load() == 0; }));
    held.Release();
    ASSERT_TRUE(WaitUntil([&] { return quillpad::Editor().ThreadCount.load() == 0; }));
    EditBuffer* buf = s.Buffer(0, 0);
    EXPECT_EQ(buf->PartialLoad, 1);
    EXPECT_EQ(buf->TextLen, 8192) << "one block was read before the stop";
}

TEST(EditorStart, ASecondLoadRequestWaitsForTheFirstInsteadOfBeingLost) {
    EditorSession s;
    std::string a = s.Write("a.txt", "a\n");
    std::string one = s.Write("one.txt", "one\n");
    std::string two = s.Write("two.txt", "two\n");
    s.Start(a);
    // Atomic because the hook counts on the window's thread while the test thread polls the value.
    std::atomic<int> asked{0};
    FileDialogHook() = [&](const std::string&, const std::string&, std::string* name) {
        // The order of the results tells the outcomes apart. A lost second request would leave the
        // count at 1. One served at once, inside the first dialog, would load two.txt first and
        // one.txt over it. Only a request kept until the first is done ends with the text of
        // two.txt.
        if (++asked == 1) {
            // A second request arrives while the first one runs its dialog.
            WinSendMsg(s.Edit(0, 0)->hWndClient, WM_QP_LOADFILE, MPVOID, MPVOID);
            *name = one;
        } else {
            *name = two;
        }
        return true;
    };
    s.pm.Run([&] { WinPostMsg(s.Edit(0, 0)->hWndClient, WM_QP_LOADFILE, MPVOID, MPVOID); });
    ASSERT_TRUE(WaitUntil([&] { return asked.load() == 2 && quillpad::Editor().ThreadCount.load() == 0; }));
    // Polled separately: the thread count can be 0 for a moment after the second dialog, before
    // its load has begun.
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) == "two\n"; }));
}

TEST(EditorStart, ACancelledLoadRequestKeepsTheBuffer) {
    EditorSession s;
    std::string a = s.Write("a.txt", "keep me\n");
    s.Start(a);
    s.pm.Run([&] {
        EditBuffer* buf = s.Buffer(0, 0);
        buf->Modified = 1;
    });
    s.answer = MBID_CANCEL;
    int dialogs = 0;
    FileDialogHook() = [&](const std::string&, const std::string&, std::string*) {
        ++dialogs;
        return false;
    };
    // Sent, so the whole request has run when Run returns, and the plain counter can be read
    // without waiting.
    s.pm.Run([&] { WinSendMsg(s.Edit(0, 0)->hWndClient, WM_QP_LOADFILE, MPVOID, MPVOID); });
    EXPECT_EQ(dialogs, 0) << "Cancel to the save question ends the request";
    EXPECT_EQ(s.Text(0, 0), "keep me\n");
    // No lets the request go on past the save question to the file dialog, which the hook then
    // cancels. The count therefore rises to 1 and the text still stays.
    s.answer = MBID_NO;
    s.pm.Run([&] { WinSendMsg(s.Edit(0, 0)->hWndClient, WM_QP_LOADFILE, MPVOID, MPVOID); });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(s.Text(0, 0), "keep me\n") << "a cancelled file dialog loads nothing";
}

TEST(EditorStart, OpenNamedFileReturnsWithTheFileLoaded) {
    EditorSession s;
    std::string a = s.Write("a.txt", "a\n");
    // With 8192 bytes to a block this takes 37 blocks, so a call that returned before the load was
    // done would show up as a shorter text. That is why no wait stands between the call and the
    // checks.
    std::string b = s.Write("b.txt", std::string(300000, 'q'));
    s.Start(a);
    LONG result = s.pm.Run([&] { return OpenNamedFile(s.MainAt(0), b); });
    EXPECT_NE(result, 0);
    MainWindow* m = s.MainAt(0);
    EditBuffer* buf = s.Buffer(0, m->EBuf);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf->Displayed, 1);
    EXPECT_EQ(buf->TextLen, 300000);
    EXPECT_EQ(s.pm.Run([&] { return OpenNamedFile(s.MainAt(0), s.Drive("none.txt")); }), 0);
    EXPECT_EQ(s.pm.Run([&] { return OpenNamedFile(s.MainAt(0), "C:"); }), 0) << "names under 3 characters";
}

TEST(EditorStart, MainWindowsAreReusedByTheirCapacity) {
    EditorSession s;
    s.Start(s.Write("a.txt", "a\n"));
    Main* main = MainObject();
    ASSERT_NE(main, nullptr);
    // Window 0 holds one edit window. A capacity of 20 leaves room, so slot 0 comes back; a
    // capacity of 1 is already reached, so the next call has to make slot 1.
    EXPECT_EQ(s.pm.Run([&] { return CreateMain(main, 20); }), 0) << "room for more edit windows";
    LONG second = s.pm.Run([&] { return CreateMain(main, 1); });
    EXPECT_EQ(second, 1) << "capacity 1 never reuses a window with an edit window";
    EXPECT_EQ(main->MWndCount, 2);
    LONG clip = s.pm.Run([&] { return CreateMain(main, kClipboardSlot); });
    EXPECT_EQ(clip, kClipboardSlot);
    EXPECT_EQ(s.pm.Run([&] { return CreateMain(main, kClipboardSlot); }), kClipboardSlot);
    EXPECT_EQ(main->MWndCount, 2) << "the Clipboard view is not counted";
}

TEST(EditorStart, AllTenWindowsFullGivesTheMaximumBox) {
    EditorSession s;
    s.Start(s.Write("a.txt", "a\n"));
    Main* main = MainObject();
    // Every window gets an edit window: none has room for capacity 1.
    for (LONG slot = 1; slot < 10; ++slot) {
        ASSERT_EQ(s.pm.Run([&] { return CreateMain(main, 1); }), slot);
        std::string name = s.Write("f" + std::to_string(slot), "x");
        // The file has to be in its window before the loop goes on, as an empty window could be
        // handed out again and the next slot number would not come up.
        ASSERT_EQ(s.pm.Run([&] { return StartBuffer(slot, 0, 0, name, 0, 0, 0); }), 1);
    }
    EXPECT_EQ(s.pm.Run([&] { return CreateMain(main, 1); }), -1);
    EXPECT_TRUE(s.SawBox("Quillpad load error"));
}

TEST(EditorStart, ASecondStartReusesTheActiveEditWindowWhenAsked) {
    EditorSession s;
    std::string a = s.Write("a.txt", "a\n");
    std::string b = s.Write("b.txt", "b\n");
    std::string c = s.Write("c.txt", "c\n");
    s.Start(a);
    s.Start(b);
    EXPECT_EQ(s.MainAt(0)->EWndCount, 2) << "a new edit window in the same main window";
    s.tw->ReuseEditWnd = 1;
    s.Start(c);
    MainWindow* m = s.MainAt(0);
    EXPECT_EQ(m->EWndCount, 2) << "the file manager's reuse goes to the active edit window";
    // The text is looked up through the edit window's own buffer index, because edit windows and
    // buffers are numbered separately.
    EditWindow* w = s.Edit(0, m->EWnd);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(s.Text(0, w->EBuf), "c\n");
}

TEST(EditorStart, ClosingTheLastWindowHandsBackToTheFileManager) {
    EditorSession s;
    HEV closed = 0;
    DosCreateEventSem(nullptr, &closed, 0, FALSE);
    s.tw->hevEditorClosed = closed;
    SetGlobalVars(s.tw.get());
    s.Start(s.Write("a.txt", "a\n"));
    // The session's constructor has already written this file. With it removed, finding it again
    // at the end proves that the close wrote the settings.
    std::filesystem::remove(s.dir + "/QUILLPAD.INI");
    // The counter is static and runs on across the sessions of the process, so only its rise
    // during this test counts.
    int before = EditorSession::objEditorCloses.load();
    s.pm.Run([&] { WinPostMsg(s.MainAt(0)->hWndFrame, WM_CLOSE, MPVOID, MPVOID); });
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    EXPECT_EQ(DosWaitEventSem(closed, 5000), NO_ERROR);
    EXPECT_EQ(s.tw->hwndMainFrames[0], 0u);
    EXPECT_GT(EditorSession::objEditorCloses.load(), before);
    EXPECT_TRUE(std::filesystem::exists(s.dir + "/QUILLPAD.INI")) << "the settings are written";
    DosCloseEventSem(closed);
}

TEST(EditorStart, AModifiedBufferIsAskedAboutAndCancelKeepsTheWindow) {
    EditorSession s;
    s.Start(s.Write("a.txt", "a\n"));
    s.pm.Run([&] { s.Buffer(0, 0)->Modified = 1; });
    s.answer = MBID_CANCEL;
    // Sent, so the question has been asked and answered with Cancel by the time Run returns.
    // Closing must then be 0 again, not left set by the abandoned close.
    s.pm.Run([&] { WinSendMsg(s.MainAt(0)->hWndFrame, WM_CLOSE, MPVOID, MPVOID); });
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(s.MainAt(0), nullptr);
    EXPECT_EQ(s.MainAt(0)->Closing, 0);
    EXPECT_FALSE(s.Boxes().empty());
}

TEST(EditorStart, BadSettingsStillGiveAWorkingWindow) {
    EditorSession s;
    // Replaces the settings the constructor wrote, and has to come before the first start, which
    // reads them. The left margin of 1 << 30 is far wider than a window, so the column count comes
    // out at its lower limit of 1.
    s.Prefs([](quillpad::SettingsRecord& r) {
        std::strcpy(r.FontName, "No Such Face");
        r.FontSize = 0;
        r.LeftMargin = 1 << 30;
        r.MaxLineLen = 0;
    });
    s.Start(s.Write("a.txt", "text\n"));
    TextView* view = s.MainAt(0)->TextViews[0];
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Cols, 1);
    EXPECT_GE(view->Rows, 1);
    EXPECT_EQ(s.Text(0, 0), "text\n");
}

TEST(EditorStart, TheExportsAnswerTheFileManager) {
    EditorSession s;
    EXPECT_EQ(GetEditWndHandle(0), 0u);
    EXPECT_EQ(GetEditWndHandle(12), 0u);
    s.Start(s.Write("a.txt", "a\n"));
    EXPECT_EQ(GetEditWndHandle(0), s.MainAt(0)->hWndFrame);
    EXPECT_EQ(SetCurFileWnd(77), 77u);
    // Null takes the shared block away, and the start that follows has to answer with a box
    // instead of opening x.txt.
    EXPECT_EQ(SetGlobalVars(nullptr), nullptr);
    s.pm.Run([&] { StartEditor("C:\\", "", "x.txt"); });
    EXPECT_TRUE(s.SawBox("Quillpad Error")) << "not initialised";
    // The editor still runs with a.txt, so the block is put back before the session's destructor
    // closes it.
    SetGlobalVars(s.tw.get());
}

}  // namespace
