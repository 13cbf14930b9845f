// Running programs under a private Xvfb for end-to-end tests: spawning
// with extra environment, waiting with a limit, and the X server itself
// (on a display number it picks; an empty display when Xvfb is missing).
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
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
        posix_spawn_file_actions_addopen(actions, 2, (out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

// The files of one program run under Xvfb in a scratch folder of their own:
// its screenshot, its output (and .err), and the leak suppressions for the
// X and SDL libraries, which keep a few allocations to the end; they are not
// ours. Removed again at the end.
struct RunFiles {
    std::string dir, shot, out, supp;
    explicit RunFiles(const std::string& prefix) {
        std::string name = "/tmp/" + prefix + "_XXXXXX";
        if (!mkdtemp(name.data())) return;
        dir = name;
        shot = dir + "/shot.png";
        out = dir + "/demo.out";
        supp = dir + "/lsan.supp";
        std::ofstream(supp) << "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libXext\nleak:libXcursor\nleak:libXi\n";
    }
    ~RunFiles() {
        for (const std::string& f : {shot, out, out + ".err", supp}) std::remove(f.c_str());
        if (!dir.empty()) rmdir(dir.c_str());
    }
    // The environment of a program on the X server's display.
    std::vector<std::string> Environment(const std::string& display) const {
        return {"DISPLAY=" + display, "TW_DISPLAY=sdl", "TW_DEMO_SHOT=" + shot, "LSAN_OPTIONS=suppressions=" + supp, "SDL_AUDIODRIVER=dummy"};
    }
};

}  // namespace xvfbtest
