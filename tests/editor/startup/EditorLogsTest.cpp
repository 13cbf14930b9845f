// The editor's logs: where they go and what an entry looks like.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include "editor/startup/EditorState.h"
#include "os2/internal/DriveTable.h"
#include "editor/startup/QuillpadLogs.h"
#include "os2.h"
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"
#include "tarncore/AppData.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a fresh temporary directory and makes it the editor's initialisation directory,
// so every log starts out absent. Editor() and the main object outlive a single test, so TearDown
// has to reset both.
class EditorLogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qp_logs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The editor gets the drive form of the path, while the tests read the files back through
        // the host form kept in dir_.
        quillpad::Editor().IniDir = os2::DrivePathOf(dir_);
    }
    void TearDown() override {
        quillpad::Editor().IniDir.clear();
        // Tests register a Main that lives on their own stack; by now it is gone, so the pointer
        // must not survive into the next test.
        SetMainObject(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

// The three characters of "C:\" already end in a backslash, so the file name follows directly; the
// longer "C:\work" gets a backslash in between.
TEST_F(EditorLogsTest, FileNamesFollowTheLengthOfTheInitialisationDirectory) {
    quillpad::Editor().IniDir = "C:\\";
    EXPECT_EQ(quillpad::LogFileName("qp_error.log"), "C:\\qp_error.log");
    quillpad::Editor().IniDir = "C:\\work";
    EXPECT_EQ(quillpad::LogFileName("qp_debug.log"), "C:\\work\\qp_debug.log");
}

// Without an initialisation directory the logs go where the file manager's
// logs go: its log directory, else the user's state folder; never a root.
TEST_F(EditorLogsTest, WithoutAnInitialisationDirectoryTheLogsGoToTheLogFolder) {
    quillpad::Editor().IniDir.clear();
    const char* before = std::getenv("TW_LOG_DIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    std::string saved = before ? before : "";
    // The "state" folder does not exist yet, so the entry read back below also shows that writing
    // a log creates it.
    setenv("TW_LOG_DIR", (dir_ + "/state").c_str(), 1);
    EXPECT_EQ(quillpad::LogFileName("qp_dump.log"), os2::DrivePathOf(dir_ + "/state") + "\\qp_dump.log");
    quillpad::WriteErrorLog("to the state folder", false);
    EXPECT_NE(Read(dir_ + "/state/qp_error.log").find("to the state folder"), std::string::npos);

    // TW_LOG_DIR still names the state folder here, so this part shows that the log directory in
    // AppData takes precedence over it.
    AppData app{};
    std::snprintf(app.szLogDir, sizeof app.szLogDir, "%s", os2::DrivePathOf(dir_).c_str());
    quillpad::Editor().app = &app;
    EXPECT_EQ(quillpad::LogFileName("qp_error.log"), os2::DrivePathOf(dir_) + "\\qp_error.log");
    // app is a local object, so the shared pointer to it is dropped before the test returns.
    quillpad::Editor().app = nullptr;
    // A variable that was unset is removed again rather than set to an empty string, since the two
    // are different states for later readers.
    if (before) setenv("TW_LOG_DIR", saved.c_str(), 1);
    else unsetenv("TW_LOG_DIR");
}

TEST_F(EditorLogsTest, EntriesAreAppendedWithTheirTimeAndVersion) {
    quillpad::WriteErrorLog("first", false);
    quillpad::WriteErrorLog("second", false);
    // The empty text must not leave even a header behind; the last check searches for another
    // "Logged @" from "second" onwards.
    quillpad::WriteErrorLog("", false);
    std::string log = Read(dir_ + "/qp_error.log");
    EXPECT_NE(log.find("\nLogged @ "), std::string::npos);
    EXPECT_NE(log.find("Version 1.02.00\nfirst\n"), std::string::npos);
    EXPECT_LT(log.find("first"), log.find("second"));
    EXPECT_EQ(log.find("Logged @", log.find("second")), std::string::npos) << "an empty text writes nothing";

    // The directory is fresh, so the file holds this one entry and its size is the size of the
    // entry: 2000 characters of text plus the header must come out as at most 852 bytes.
    quillpad::WriteDebugLog(std::string(2000, 'd'));
    std::string debug = Read(dir_ + "/qp_debug.log");
    EXPECT_LE(debug.size(), 852u) << "an entry is cut to its buffer";
}

TEST_F(EditorLogsTest, OperationsLinesOnlyWhileTheEditorRuns) {
    // No main object is registered yet, so the call must not even create the file.
    quillpad::WriteOpsLog("InfoMsg: nothing");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/tw_ops.log"));
    Main main;
    SetMainObject(&main);
    quillpad::WriteOpsLog("InfoMsg: Closed Quillpad.");
    std::string ops = Read(dir_ + "/tw_ops.log");
    EXPECT_EQ(ops.substr(0, 2), "\r\n");
    EXPECT_NE(ops.find(" - InfoMsg: Closed Quillpad."), std::string::npos);
}

TEST_F(EditorLogsTest, DumpLinesWithHeaderAndBlankLine) {
    // The first call asks for both extras and the second for neither, so "Pointers:" must follow
    // the blank line directly, with no second header.
    quillpad::WriteDumpLog("Termination code: 0", true, true);
    quillpad::WriteDumpLog("Pointers:", false, false);
    std::string dump = Read(dir_ + "/qp_dump.log");
    // Position 0 means that the file begins with the header: a newline, a slash, 39 stars, a slash
    // and then the time line.
    EXPECT_EQ(dump.find("\n/" + std::string(39, '*') + "/\nLogged @ "), 0u);
    EXPECT_NE(dump.find("Termination code: 0\r\n\r\nPointers:\r\n"), std::string::npos);
}

TEST_F(EditorLogsTest, AnUnwritableLogLosesItsEntryQuietly) {
    quillpad::Editor().IniDir = os2::DrivePathOf(dir_) + "\\missing\\deeper";
    int boxes = 0;
    // The callback refers to the local counter, so it is removed again before the test ends.
    quillpad::Editor().logOpenFailed = [&](const std::string&) { ++boxes; };
    quillpad::WriteErrorLog("lost", false);
    quillpad::Editor().logOpenFailed = nullptr;
    EXPECT_EQ(boxes, 0) << "a missing path is no reason for a box";
}

// Entries of several threads are whole, one after the other, however the
// writes meet.
TEST_F(EditorLogsTest, EntriesOfSeveralThreadsNeverMix) {
    // Four threads write 200 entries each, hence the 800 expected below. Each thread fills its
    // text with its own letter, so a foreign piece inside a line shows up.
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 200; ++i) quillpad::WriteDebugLog(quillpad::Format("thread %d entry %03d %s", t, i, std::string(100, char('a' + t)).c_str()));
        });
    for (auto& w : writers) w.join();
    std::string log = Read(dir_ + "/qp_debug.log");
    size_t entries = 0;
    for (size_t at = log.find("\nLogged @ "); at != std::string::npos; at = log.find("\nLogged @ ", at + 1)) {
        ++entries;
        // "Version 1.02.00" and its newline are 16 characters, so text + 16 is where the thread's
        // own line starts.
        size_t text = log.find("Version 1.02.00\nthread ", at);
        ASSERT_NE(text, std::string::npos);
        size_t end = log.find('\n', text + 16);
        ASSERT_NE(end, std::string::npos);
        std::string line = log.substr(text + 16, end - text - 16);
        // The thread number has one digit and the entry number is padded to three, so every line
        // is 19 + 100 = 119 characters long.
        ASSERT_EQ(line.size(), std::string("thread 0 entry 000 ").size() + 100) << line;
        // line[7] is the digit after "thread ": a line of thread 2 must end in one hundred times
        // 'c'.
        EXPECT_EQ(line.substr(line.size() - 100), std::string(100, line[7] - '0' + 'a')) << line;
    }
    EXPECT_EQ(entries, 800u);
}

// The open-failure rules: a log that another process holds with all access
// denied (rc 32) is told in a box over the active main window, unless the
// lock switch is on; a missing path (3) or a folder in the log's place (5)
// lose the entry quietly.
TEST_F(EditorLogsTest, AHeldLogShowsTheBoxUnlessAutoLockIsOn) {
    const std::string path = dir_ + "/qp_error.log";
    // The child reports over ready once it has the file open and then blocks on done, so the
    // parent's writes are certain to fall within the time the file is held.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        HFILE h = 0;
        ULONG action = 0;
        APIRET rc = DosOpen(os2::DrivePathOf(path).c_str(), &h, &action, 0, FILE_NORMAL,
                            OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                            OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE, nullptr);
        // The result is sent even if the open failed, so the parent fails its check instead of
        // waiting for a byte.
        char c = rc == NO_ERROR ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        if (read(done[0], &c, 1) != 1) _exit(3);
        // _exit skips the exit handlers and the rest of the test, so the child cannot run TearDown
        // and delete the directory the parent is using.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');

    Main main;
    MainWindow window;
    // The active window is number 0, and slot 0 of the window tables is filled to match; clearing
    // its allocated mark below is enough to make the box disappear.
    main.AMwnd = 0;
    MainWnds[0] = &window;
    MainWndAllocated[0] = 1;
    SetMainObject(&main);
    std::vector<std::string> boxes;
    quillpad::Editor().logOpenFailed = [&](const std::string& text) { boxes.push_back(text); };
    quillpad::Settings().AutoLock = 0;
    quillpad::WriteErrorLog("held", false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Failed to open:\n\n " + quillpad::LogFileName("qp_error.log") + "  [32]");
    quillpad::Settings().AutoLock = 1;
    quillpad::WriteErrorLog("held", false);
    EXPECT_EQ(boxes.size(), 1u) << "AutoLock silences the box";
    // Switched off again so that the next silence can only come from the missing window.
    quillpad::Settings().AutoLock = 0;
    MainWndAllocated[0] = 0;
    quillpad::WriteErrorLog("held", false);
    EXPECT_EQ(boxes.size(), 1u) << "no box without an active main window";
    MainWndAllocated[0] = 1;

    c = 'x';
    // Lets the child leave its read and exit, which ends its hold on the file; exit codes 2 and 3
    // would mean that a pipe call failed in the child.
    ASSERT_EQ(write(done[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Read(path).find("held"), std::string::npos) << "the held log lost the entries";

    // A directory under the log's name makes the open fail although the path exists.
    std::filesystem::create_directory(dir_ + "/qp_debug.log");
    quillpad::WriteDebugLog("into a folder");
    EXPECT_EQ(boxes.size(), 1u) << "access denied (5) is quiet";
    quillpad::Editor().IniDir = os2::DrivePathOf(dir_) + "\\missing";
    quillpad::WriteErrorLog("nowhere", false);
    EXPECT_EQ(boxes.size(), 1u) << "path not found (3) is quiet";

    // The callback and the window table refer to locals of this test, so both are reset before
    // those go out of scope.
    quillpad::Editor().logOpenFailed = nullptr;
    MainWnds[0] = nullptr;
    MainWndAllocated[0] = 0;
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
