// The arrangement of a main window with 20 edit windows of 1000-line files
// on the headless desktop, each from its command to the last edit window
// painted (goal: <= 50 ms each), and closing that window with no modified
// buffer, from WM_CLOSE to the editor's end (goal: <= 100 ms).
//
// Usage: editor_arrange_bench [rounds]   (default 7; the median is judged)
// Prints one line per operation with its median and a met / NOT met
// verdict; exits 0 when a goal is missed, non-zero only when it cannot run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "editor/windows/CommandSeams.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/records/CommandIds.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string Lines(int file) {
    std::string text;
    for (int i = 1; i <= 1000; ++i)
        text += "file " + std::to_string(file) + " line " + std::to_string(i) + " of a thousand, with some words\r\n";
    return text;
}

// Starts the editor with the 20 files in one main window.
bool StartTwenty(qptest::EditorSession& s) {
    s.Prefs([](quillpad::SettingsRecord& r) {
        r.MultiWnd = 1;
        r.TileRows = 4;
        r.TileColumns = 5;
    });
    std::string args;
    for (int i = 0; i < 20; ++i) args += s.Write("file" + std::to_string(i) + ".txt", Lines(i)) + " ";
    s.Start(args);
    MainWindow* m = s.MainAt(0);
    return m && m->EWndCount == 20;
}

// Runs a command and paints every edit window it left showing, on the
// editor's thread.
double Timed(qptest::EditorSession& s, LONG command) {
    return s.pm.Run([&] {
        MainWindow* m = s.MainAt(0);
        const auto t0 = Clock::now();
        DoWindowCommand(m, command);
        for (LONG i = 0; i < kEditWindowsPerMain; ++i)
            if (EditWindow* w = EditWindowAt(m, i); w && w->hWndClient) WinUpdateWindow(w->hWndClient);
        if (m->hWndClient) WinUpdateWindow(m->hWndClient);
        return Ms(Clock::now() - t0);
    });
}

struct Operation {
    const char* name;
    LONG command;
    std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    Operation ops[] = {
        {"Cascade", kCascadeBuffers, {}},        {"Stack", kStackBuffers, {}},
        {"Full Stack", kFullStackBuffers, {}},   {"Tile 4 x 5", kTileBuffers, {}},
        {"Minimize", kMinimizeBuffers, {}},      {"Restore", kRestoreWindows, {}},
        {"Detach All", kDetachAllBuffers, {}},   {"Attach All", kAttachAllBuffers, {}},
    };
    std::vector<double> closes;
    for (int round = 0; round < rounds; ++round) {
        qptest::EditorSession s;
        if (!StartTwenty(s)) {
            std::fprintf(stderr, "editor_arrange_bench: the editor did not open 20 edit windows\n");
            return 1;
        }
        // Interleaved: each round runs every operation once, in order.
        for (Operation& op : ops) {
            op.ms.push_back(Timed(s, op.command));
            os2::pmtest::WaitIdle();
        }
        const auto t0 = Clock::now();
        s.pm.Run([&] { WinPostMsg(s.MainAt(0)->hWndFrame, WM_CLOSE, MPVOID, MPVOID); });
        if (!os2::pmtest::WaitUntil([] { return MainObject() == nullptr; }, std::chrono::seconds(30))) {
            std::fprintf(stderr, "editor_arrange_bench: the close did not end the editor\n");
            return 1;
        }
        closes.push_back(Ms(Clock::now() - t0));
    }
    std::printf("Arranging 20 edit windows of 1000-line files, headless, median of %d rounds:\n", rounds);
    for (const Operation& op : ops) {
        const double m = Median(op.ms);
        std::printf("  %-12s %8.2f ms  (goal <= 50 ms)   %s\n", op.name, m, m <= 50 ? "met" : "NOT met");
    }
    const double c = Median(closes);
    std::printf("  %-12s %8.2f ms  (goal <= 100 ms)  %s\n", "Close", c, c <= 100 ? "met" : "NOT met");
    return 0;
}
