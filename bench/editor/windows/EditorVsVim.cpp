// The editor against vim on one X server (Xvfb): a 100 MB file of 2
// million lines opened from the start of the process until its first row
// is on the screen, the peak memory of the editor's process, and the time
// from a key press until its character is on the screen. Runs interleave
// (ours, vim, ours, vim, ...) and the figures are medians of five.
//
//   bench_editor_vs_vim [runs] [keys] [megabytes]
//
// The screen is read with Xlib; keys are pressed with the XTest extension.
// The file's lines are rows of one repeated character each, which the
// probe finds as pixel rows of evenly spaced dark runs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "editor/startup/IniFile.h"
#include "tests/os2/pm/demo/XvfbSession.h"
#include "os2/internal/DriveTable.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace xvfbtest;


struct ScreenProbe {
    Display* dpy;
    int width, height;
};

// Whether pixel row y shows at least 40 cells of one repeated glyph: the
// dark runs along the row start at a constant distance (one or two runs a
// cell) for that long. Title bars and other text are not that regular.
bool RepeatedGlyphs(XImage* img, int y, int width) {
    std::vector<int> starts;
    bool dark = false;
    for (int x = 0; x < width; ++x) {
        unsigned long p = XGetPixel(img, x, y);
        bool d = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300;
        if (d && !dark) starts.push_back(x);
        dark = d;
    }
    for (size_t k = 1; k <= 2; ++k) {
        size_t streak = 0;
        for (size_t i = k; i + k < starts.size(); ++i) {
            const int d = starts[i + k] - starts[i];
            streak = (d >= 4 && d <= 24 && d == starts[i] - starts[i - k]) ? streak + 1 : 0;
            if (streak >= 40 * k) return true;
        }
    }
    return false;
}

// The y of the topmost pixel row that shows a line of the file, or -1.
int FindTextRow(const ScreenProbe& s) {
    XImage* img = XGetImage(s.dpy, DefaultRootWindow(s.dpy), 0, 0, unsigned(s.width), unsigned(s.height), AllPlanes, ZPixmap);
    if (!img) return -1;
    int found = -1;
    for (int y = 0; y < s.height && found < 0; ++y)
        if (RepeatedGlyphs(img, y, s.width)) found = y;
    XDestroyImage(img);
    return found;
}

std::vector<char> Whole(const ScreenProbe& s) {
    XImage* img = XGetImage(s.dpy, DefaultRootWindow(s.dpy), 0, 0, unsigned(s.width), unsigned(s.height), AllPlanes, ZPixmap);
    std::vector<char> bytes;
    if (img) {
        bytes.assign(img->data, img->data + size_t(img->bytes_per_line) * size_t(s.height));
        XDestroyImage(img);
    }
    return bytes;
}

// The text row once the whole screen stayed the same for 300 ms (at most
// 10 s); `row` when it never does.
int SettledTextRow(const ScreenProbe& s, int row) {
    auto end = Clock::now() + std::chrono::seconds(10);
    std::vector<char> last = Whole(s);
    auto stillSince = Clock::now();
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<char> now = Whole(s);
        if (now != last) {
            last = std::move(now);
            stillSince = Clock::now();
        } else if (Clock::now() - stillSince >= std::chrono::milliseconds(300)) {
            int found = FindTextRow(s);
            return found >= 0 ? found : row;
        }
    }
    return row;
}

std::vector<char> Strip(const ScreenProbe& s, int y, int h) {
    y = std::clamp(y, 0, s.height - h);
    XImage* img = XGetImage(s.dpy, DefaultRootWindow(s.dpy), 0, y, unsigned(s.width), unsigned(h), AllPlanes, ZPixmap);
    std::vector<char> bytes;
    if (img) {
        bytes.assign(img->data, img->data + size_t(img->bytes_per_line) * size_t(h));
        XDestroyImage(img);
    }
    return bytes;
}

long PeakKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The first child process of pid (vim under its xterm), or pid itself.
pid_t ChildOf(pid_t pid) {
    for (auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid)
            return pid_t(std::stol(entry.path().filename()));
    }
    return pid;
}

// The program's top-level window: the first mapped child of the root.
Window TopWindow(const ScreenProbe& s) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(s.dpy, DefaultRootWindow(s.dpy), &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(s.dpy, children[i], &a) && a.map_state == IsViewable) found = children[i];
        }
        if (children) XFree(children);
    }
    return found;
}

void Key(const ScreenProbe& s, KeySym sym) {
    KeyCode code = XKeysymToKeycode(s.dpy, sym);
    XTestFakeKeyEvent(s.dpy, code, True, 0);
    XTestFakeKeyEvent(s.dpy, code, False, 0);
    XFlush(s.dpy);
}

struct Run {
    double openMs = -1;
    long peakKb = 0;
    std::vector<double> keyMs;
};

Run Measure(const ScreenProbe& s, const std::vector<std::string>& args, const std::vector<std::string>& env, bool vim,
            int keys) {
    const std::vector<std::string> xenv = {env.front()};
    Run run;
    auto t0 = Clock::now();
    pid_t pid = Spawn(args, env, "/dev/null");
    if (pid < 0) return run;
    int row = -1;
    while (Clock::now() - t0 < std::chrono::seconds(60) && (row = FindTextRow(s)) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (row >= 0) run.openMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (row >= 0) {
        if (vim) {
            if (Window w = TopWindow(s)) XSetInputFocus(s.dpy, w, RevertToParent, CurrentTime);
        } else {
            RunTool({"xdotool", "search", "--sync", "--name", "Quillpad", "windowfocus", "--sync"}, xenv);
        }
        XSync(s.dpy, False);
        if (vim) Key(s, XK_i);  // into insert mode; not measured
        // The windows may still move into their places after the first
        // rows showed: the row is looked for again once the screen is still.
        row = SettledTextRow(s, row);
        std::vector<char> before = Strip(s, row - 12, 40);
        for (int k = 0; k < keys; ++k) {
            auto t = Clock::now();
            Key(s, XK_a + (k % 26));
            std::vector<char> now;
            while (Clock::now() - t < std::chrono::seconds(5) && (now = Strip(s, row - 12, 40)) == before) {
            }
            run.keyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
            // Let the screen settle before the next key.
            std::vector<char> settled = now;
            do {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                now = settled;
                settled = Strip(s, row - 12, 40);
            } while (settled != now);
            before = settled;
        }
    }
    run.peakKb = PeakKb(vim ? ChildOf(pid) : pid);
    kill(pid, SIGTERM);
    if (WaitFor(pid, std::chrono::seconds(20)) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The screen is empty again before the next run.
    while (TopWindow(s)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const int keys = argc > 2 ? std::atoi(argv[2]) : 40;
    // The file: 100 MB of 2 million lines, or as many MB as given (50
    // bytes a line).
    const long megabytes = argc > 3 ? std::max(1, std::atoi(argv[3])) : 100;
    const long kSize = megabytes * 1000 * 1000;
    const int kLines = int(kSize / 50);
    char tmpl[] = "/tmp/qp_vs_vim_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl, file = dir + "/big.txt", home = dir + "/home";
    std::filesystem::create_directories(home);
    {
        std::ofstream out(file, std::ios::binary);
        std::string line(300, '#');
        out << line << '\n';
        long written = long(line.size()) + 1;
        const long average = (kSize - written) / (kLines - 1);
        std::string body;
        for (int i = 1; i < kLines; ++i) {
            body.assign(size_t(average - 1 - (i % 7) + 3), char('a' + i % 26));
            out << body << '\n';
        }
    }
    // The editor's settings: files up to 200 MB.
    quillpad::IniSettings ini;
    quillpad::InitIniSettings(ini, false);
    ini.settings.MaxFileSize = 200;
    quillpad::IniContext ctx;
    ctx.iniDir = os2::DrivePathOf(home);
    quillpad::WriteIniSettings(ctx, ini);

    Xvfb x;
    if (x.display.empty()) return 1;
    ScreenProbe s{XOpenDisplay(x.display.c_str()), 1024, 768};
    if (!s.dpy) return 1;
    const std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_HOME_DIR=" + home,
                                          "TW_LOG_DIR=" + home, "HOME=" + home, "SDL_AUDIODRIVER=dummy"};
    std::vector<Run> ours, vims;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(Measure(s, {TARNHOST_PATH, file}, env, false, keys));
        vims.push_back(Measure(s, {"xterm", "-e", "vim", "-n", file}, env, true, keys));
    }
    auto summary = [](const char* name, const std::vector<Run>& v) {
        std::vector<double> open, kb, lat;
        for (const Run& r : v) {
            open.push_back(r.openMs);
            kb.push_back(double(r.peakKb));
            lat.insert(lat.end(), r.keyMs.begin(), r.keyMs.end());
        }
        std::printf("%-8s open %8.1f ms   peak RSS %8.0f KB   key p50 %6.2f ms  p99 %6.2f ms\n", name, Median(open),
                    Median(kb), Percentile(lat, 0.5), Percentile(lat, 0.99));
        return std::make_pair(Median(open), Median(kb));
    };
    std::printf("%ld MB file of %d lines, medians of %d runs each, interleaved\n", megabytes, kLines, runs);
    auto a = summary("tarnhost", ours);
    auto b = summary("vim", vims);
    if (b.first > 0) std::printf("open time ours / vim: %.2f   peak RSS ours / vim: %.2f\n", a.first / b.first, a.second / b.second);
    XCloseDisplay(s.dpy);
    // QP_BENCH_KEEP keeps the file and the settings for a look by hand.
    if (std::getenv("QP_BENCH_KEEP"))
        std::printf("kept %s\n", dir.c_str());
    else
        std::filesystem::remove_all(dir);
    return 0;
}
