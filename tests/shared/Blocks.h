// A file manager's set of blocks for tests, on the real headless display:
// sized, zeroed, the check value set, the log directory a fresh temporary
// folder, the clock fixed, and the program's windows (main frame and
// client, info bar with its message line, thread-count and "~Size" items,
// thread bar, an active directory window) made on a window thread of the
// test's own. Calls that may show a box run through Call(), which answers
// each box that comes up by pressing one of its buttons (or Enter) and
// keeps what the box showed. The program's windows record the messages
// posted to them.
#pragma once
#include "shared/Clock.h"
#include "shared/Globals.h"
#include "shared/MsgBox.h"
#include "os2/pm/testkit/PmTestKit.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "tarncore/tarncore.h"
#include <gtest/gtest.h>
#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace twtest {

inline std::string MakeTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tarncore-XXXXXX").string();
    char* dir = mkdtemp(templ.data());
    return dir ? dir : "";
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What a message box or the message dialog showed.
struct SeenBox {
    std::string title;
    std::string text;                  // a plain box's text; the dialog's lines joined by "\n"
    std::string line1, line2, line3, hint;  // the message dialog's items
    std::vector<std::string> buttons;  // visible buttons from left to right
    std::string defaultButton;
    LONG icon = 0;                     // the message dialog's system pointer
    bool dialog = false;               // the message dialog 4530, not a plain box
};

// A message one of the program's windows received.
struct Received {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1, mp2;
};

// Messages the recording windows got, for every fixture of the process.
std::vector<Received> ReceivedMessages();
void ForgetReceivedMessages();
// The class of recording windows: WM_CLOSE, WM_TIMER and user messages are
// kept (WM_CLOSE is not acted on).
extern const char* const kRecorderClass;
void RegisterRecorder(HAB hab);

// The box or message dialog that is up (active and visible), or 0.
HWND BoxUp();
SeenBox ReadBox(HWND box);
// Presses the button of that text ("~" optional), or Enter for "" and Esc
// for "Esc".
void PressAnswer(HWND box, const std::string& answer);

struct TestBlocks {
    os2::pmtest::PmThread pm;      // the program's window thread
    os2::pmtest::PmThread caller;  // where Call() runs what may show a box
    std::unique_ptr<IniData> ini = std::make_unique<IniData>();
    std::unique_ptr<AppData> app = std::make_unique<AppData>();
    std::unique_ptr<SizeQuery> size = std::make_unique<SizeQuery>();
    std::unique_ptr<WndData> wnd = std::make_unique<WndData>();
    std::unique_ptr<FlagData> flag = std::make_unique<FlagData>();
    std::unique_ptr<TWData> tw = std::make_unique<TWData>();
    std::unique_ptr<BblData> bbl = std::make_unique<BblData>();
    std::unique_ptr<DirWndData> pane = std::make_unique<DirWndData>();
    std::string dir = MakeTempDir();
    HMODULE hmodCore = 0;
    HWND frame = 0, client = 0, infoBar = 0, msgLine = 0, threadBar = 0, dirWindow = 0, threadCount = 0, sizeItem = 0;
    std::vector<SeenBox> boxes;      // every box Call() answered
    std::deque<std::string> answers;  // the buttons to press, in order; then Enter

    TestBlocks();
    ~TestBlocks();
    ULONG Init() { return Call([this] { return InitNow(); }); }
    ULONG InitNow() {
        return SetDLLGlobalVars(ini.get(), app.get(), size.get(), wnd.get(), flag.get(), tw.get(), bbl.get(), hmodCore);
    }
    std::string Log(const char* name) const { return ReadFile(dir + "/" + name); }
    void Answer(std::initializer_list<std::string> next) { answers.insert(answers.end(), next.begin(), next.end()); }
    // The messages a window of the fixture received so far.
    std::vector<Received> MessagesOf(HWND hwnd) const;

    // Runs f on the caller thread; every box that comes up meanwhile is
    // read into `boxes` and answered. Returns f's result.
    template <class F> auto Call(F f) -> decltype(f()) {
        using R = decltype(f());
        std::atomic<bool> done{false};
        if constexpr (std::is_void_v<R>) {
            std::thread t([&] { caller.Run(f); done = true; });
            AnswerUntil(done);
            t.join();
        } else {
            R result{};
            std::thread t([&] { result = caller.Run(f); done = true; });
            AnswerUntil(done);
            t.join();
            return result;
        }
    }

private:
    void AnswerUntil(std::atomic<bool>& done);
};

}  // namespace twtest
