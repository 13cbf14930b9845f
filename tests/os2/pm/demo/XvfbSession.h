// Running a program under a real X server in a test: spawning with extra
// environment, waiting with a time limit, running tools such as xdotool,
// and an Xvfb on a display number it picks itself.
#pragma once
#include <fcntl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace xvfbtest {

inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& out,
            posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (auto& e : extraEnv) env.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t local;
    if (!actions) {
        posix_spawn_file_actions_init(&local);
        actions = &local;
    }
    if (!out.empty()) {
        posix_spawn_file_actions_addopen(actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string err = out == "/dev/null" ? out : out + ".err";
        posix_spawn_file_actions_addopen(actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    if (actions == &local) posix_spawn_file_actions_destroy(&local);
    return pid;
}

// Waits for a child; -1 when it did not end in time.
inline int WaitFor(pid_t pid, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

inline int RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env, std::chrono::seconds limit = std::chrono::seconds(30)) {
    pid_t pid = Spawn(args, env, "/dev/null");
    if (pid < 0) return -1;
    int rc = WaitFor(pid, limit);
    if (rc < 0) { kill(pid, SIGKILL); waitpid(pid, nullptr, 0); }
    return rc;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Xvfb {
    pid_t pid = -1;
    std::string display;
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Xvfb picks a free display number itself and writes it to the pipe.
        pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, "/dev/null", &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            if (WaitFor(pid, std::chrono::seconds(10)) < 0) { kill(pid, SIGKILL); waitpid(pid, nullptr, 0); }
        }
    }
};

// Leak-checker suppressions for the X and SDL libraries, which keep a few
// allocations to the end; they are not ours.
inline void WriteLsanSuppressions(const std::string& path) {
    std::ofstream(path) << "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libXext\nleak:libXcursor\nleak:libXi\n";
}

// True when a program of that name is on the PATH.
inline bool HaveProgram(const std::string& name) {
    return RunTool({"sh", "-c", "command -v " + name + " >/dev/null"}, {}) == 0;
}

// What xclip reads from the clipboard selection now (through `file`).
inline std::string XclipOutput(const std::vector<std::string>& env, const std::string& file) {
    pid_t pid = Spawn({"xclip", "-o", "-selection", "clipboard"}, env, file);
    if (pid < 0 || WaitFor(pid, std::chrono::seconds(10)) != 0) return "<xclip failed>";
    return ReadFile(file);
}

// Polls a condition that another process makes true, for at most 20 s.
inline bool Eventually(const std::function<bool()>& pred) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A demo program in an Xvfb of its own, shown through SDL, with its output
// in a temporary folder; killed if it still runs at the end.
//   DemoUnderXvfb demo;
//   ASSERT_TRUE(demo.Start(PM_DEMO_PATH, "PM Demo")) << demo.Why();
//   demo.Keys({"alt+F4"});
//   EXPECT_EQ(demo.Wait(std::chrono::seconds(30)), 0) << demo.Errors();
class DemoUnderXvfb {
public:
    DemoUnderXvfb() {
        char dirTemplate[] = "/tmp/demo_xvfb_XXXXXX";
        if (mkdtemp(dirTemplate)) dir_ = dirTemplate;
        out_ = dir_ + "/demo.out";
        supp_ = dir_ + "/lsan.supp";
    }
    ~DemoUnderXvfb() {
        if (pid_ > 0 && Wait(std::chrono::seconds(1)) < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        x_.reset();
        for (const std::string& f : {out_, out_ + ".err", supp_}) std::remove(f.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    DemoUnderXvfb(const DemoUnderXvfb&) = delete;
    DemoUnderXvfb& operator=(const DemoUnderXvfb&) = delete;

    // Starts the program with the display's environment and `env`, and
    // waits until its window (titled `title`) has the focus.
    bool Start(const std::string& program, const std::string& title, const std::vector<std::string>& env = {}) {
        x_ = std::make_unique<Xvfb>();
        if (x_->display.empty()) return Fail("Xvfb did not start");
        WriteLsanSuppressions(supp_);
        std::vector<std::string> all = {"DISPLAY=" + x_->display, "TW_DISPLAY=sdl", "LSAN_OPTIONS=suppressions=" + supp_,
                                        "SDL_AUDIODRIVER=dummy"};
        all.insert(all.end(), env.begin(), env.end());
        pid_ = Spawn({program}, all, out_);
        if (pid_ <= 0) return Fail("cannot start " + program);
        // The tool's own word on a failure goes into Why().
        const std::string toolOut = dir_ + "/tool.out";
        int rc = RunToolTo({"xdotool", "search", "--sync", "--name", title, "windowfocus", "--sync"}, toolOut);
        if (rc != 0) {
            std::string said = ReadFile(toolOut) + ReadFile(toolOut + ".err");
            std::remove(toolOut.c_str());
            std::remove((toolOut + ".err").c_str());
            return Fail("no window \"" + title + "\" came up (xdotool: " + std::to_string(rc) + " " + said + "): " + Errors());
        }
        std::remove(toolOut.c_str());
        std::remove((toolOut + ".err").c_str());
        return true;
    }
    const std::string& Why() const { return why_; }
    pid_t Pid() const { return pid_; }
    std::string Display() const { return x_ ? x_->display : ""; }
    std::string Printed() const { return ReadFile(out_); }
    std::string Errors() const { return ReadFile(out_ + ".err"); }
    // How often the program printed `line` as a whole line.
    int Lines(const std::string& line) const {
        std::string text = "\n" + Printed(), wanted = "\n" + line + "\n";
        int n = 0;
        for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) ++n;
        return n;
    }
    bool WaitForLine(const std::string& line, int times = 1, std::chrono::seconds limit = std::chrono::seconds(30)) const {
        auto until = std::chrono::steady_clock::now() + limit;
        while (Lines(line) < times) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // xdotool on this display: keys one after the other, typed text, or any command.
    int Keys(std::vector<std::string> keys) const {
        keys.insert(keys.begin(), {"xdotool", "key", "--delay", "60"});
        return Tool(keys);
    }
    int Type(const std::string& text) const { return Tool({"xdotool", "type", "--delay", "40", text}); }
    int Tool(const std::vector<std::string>& args) const { return RunToolTo(args, "/dev/null"); }
    // The program's exit status once it ended (128+n for signal n), -1 while it runs on.
    int Wait(std::chrono::seconds limit) {
        if (pid_ <= 0) return ended_;
        int rc = WaitFor(pid_, limit);
        if (rc >= 0) {
            ended_ = rc;
            pid_ = -1;
        }
        return rc;
    }

private:
    int RunToolTo(const std::vector<std::string>& args, const std::string& out) const {
        pid_t pid = Spawn(args, {"DISPLAY=" + Display()}, out);
        if (pid < 0) return -1;
        int rc = WaitFor(pid, std::chrono::seconds(30));
        if (rc < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return rc;
    }
    bool Fail(const std::string& why) {
        why_ = why;
        return false;
    }
    std::string dir_, out_, supp_, why_;
    std::unique_ptr<Xvfb> x_;
    pid_t pid_ = -1;
    int ended_ = -1;
};

}  // namespace xvfbtest
