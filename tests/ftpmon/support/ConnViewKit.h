// CONNVIEW as the file manager meets it, for the tests: the module loaded
// by name, the blocks handed over, the window's tree read as text.
//
//   cvtest::PrivateRuntime runtime;          // pipes of this test only
//   os2::pmtest::PmThread pm;                // the file manager's thread
//   cvtest::ConnViewModule cv;
//   cvtest::MonitorBlocks blocks(runtime.dir);
//   ASSERT_TRUE(cv.Load());
//   pm.Run([&] { cv.SetFTPGlobalVars(blocks); });
//   ConnWindowHandle* h = pm.Run([&] { return cv.FTPConnections(); });
//   EXPECT_TRUE(cvtest::WaitForTree(pm, h->frame, "F:  -  ftp://host/\n"));
#pragma once
#include "os2/pm/testkit/PmTestKit.h"
#include "connview/ConnView.h"
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace cvtest {

// A runtime folder (TW_RUNTIME_DIR) of this test, removed at its end.
struct PrivateRuntime {
    std::string dir;
    PrivateRuntime();
    ~PrivateRuntime();
};

// The four blocks with the file manager's defaults; the program path lies
// in `dir`, so "tw_error.log" lands there.
struct MonitorBlocks {
    std::unique_ptr<IniData> ini;
    std::unique_ptr<AppData> app;
    std::unique_ptr<WndData> wnd;
    std::unique_ptr<FlagData> flag;
    explicit MonitorBlocks(const std::string& dir);
    // As the file manager does before its blocks go: waits (up to 20 s) for
    // the threads the module counts in them, which may still be past the
    // window's close notice.
    ~MonitorBlocks();
    std::string LogPath() const;
    SWPREC SavedPosition() const;
    void SetSavedPosition(const SWPREC& swp);
};

struct ConnViewModule {
    HMODULE hmod = 0;
    BOOL(APIENTRY* setGlobalVars)(IniData*, AppData*, WndData*, FlagData*, LONG) = nullptr;
    ConnWindowHandle*(APIENTRY* ftpConnections)() = nullptr;
    // DosLoadModule("CONNVIEW") and both exports; false (and a test
    // failure) when it cannot be loaded.
    bool Load();
    ~ConnViewModule();  // DosFreeModule
    BOOL SetFTPGlobalVars(MonitorBlocks& b) { return setGlobalVars(b.ini.get(), b.app.get(), b.wnd.get(), b.flag.get(), 0); }
    ConnWindowHandle* FTPConnections() { return ftpConnections(); }
};

// The tree of the window: one line per record, indented by two blanks per
// level, the record's lines joined by " | ". Read on the window's thread.
// Must be called on a thread with a message queue (a PmThread job).
std::string TreeText(HWND frame);
// The icon handles of the records, in the order of TreeText's lines.
std::vector<HPOINTER> TreeIcons(HWND frame);
// Waits until TreeText equals `expected` (and the window's queues are
// idle); false, with the last text in *last, at the time limit.
bool WaitForTree(os2::pmtest::PmThread& pm, HWND frame, const std::string& expected, std::string* last = nullptr,
                 std::chrono::milliseconds within = std::chrono::seconds(20));
// Waits until the tree text holds `piece`.
bool WaitForTreePart(os2::pmtest::PmThread& pm, HWND frame, const std::string& piece, std::string* last = nullptr,
                     std::chrono::milliseconds within = std::chrono::seconds(30));

// The active window's title bar text, or "" (a message box is a frame).
std::string ActiveTitle();
// Answers the active message box with that caption: Enter (its default
// button) or Esc (Cancel); false when no such box is active in time.
bool AnswerBox(const std::string& caption, bool cancel,
               std::chrono::milliseconds within = std::chrono::seconds(20));
// How many frames with that title exist on the desktop now.
int FramesTitled(const std::string& title);

std::string ReadFile(const std::string& path);

}  // namespace cvtest
