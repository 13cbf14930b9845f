// The settings notebook's budgets on a running editor (headless desktop),
// one main window with a loaded file:
//   the notebook opened with its five pages, to painted     <= 150 ms
//   Save without a key file reload, the windows laid out     <= 50 ms
// Prints the medians of the runs and a verdict per goal; exits 0 either
// way (1 only when the editor cannot run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include "tests/editor/windows/EditorSession.h"
#include "editor/dialogs/SettingsNotebook.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Verdict(const char* what, double ms, double goal) {
    std::printf("%-44s median %8.2f ms  goal <= %5.0f ms  %s\n", what, ms, goal, ms <= goal ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    qptest::EditorSession s;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\tof the settings benchmark\r\n";
    s.Start(s.Write("bench.txt", text));
    MainWindow* m = s.MainAt(0);
    if (!m) {
        std::fprintf(stderr, "the editor did not start\n");
        return 1;
    }
    std::vector<double> open, save;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        HWND dlg = s.pm.Run([&] {
            HWND d = OpenSettings(0, m->EWnd);
            if (d) WinUpdateWindow(d);
            for (ULONG id : kSettingsPageIds)
                if (HWND page = SettingsPage(id); page && WinIsWindowVisible(page)) WinUpdateWindow(page);
            return d;
        });
        auto t1 = Clock::now();
        if (!dlg) {
            std::fprintf(stderr, "the notebook did not open\n");
            return 1;
        }
        s.pm.Run([&] {
            WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            if (EditWindow* w = EditWindowAt(m, m->EWnd)) WinUpdateWindow(w->hWndFrame);
        });
        auto t2 = Clock::now();
        if (SettingsWindow()) {
            std::fprintf(stderr, "Save did not close the notebook\n");
            return 1;
        }
        open.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        save.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    std::printf("settings notebook, %d runs\n", runs);
    Verdict("open with five pages to painted", Median(open), 150);
    Verdict("Save (no key reload) with the windows laid out", Median(save), 50);
    return 0;
}
