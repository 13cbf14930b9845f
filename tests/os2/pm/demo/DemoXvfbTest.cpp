// End to end: the demo program in a real X server (Xvfb on a display it
// picks itself), typed into with xdotool, closed with Alt+F4, and its
// screenshot checked for the typed text.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

namespace {

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& out,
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
int WaitFor(pid_t pid, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

int RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env, std::chrono::seconds limit = std::chrono::seconds(30)) {
    pid_t pid = Spawn(args, env, "/dev/null");
    if (pid < 0) return -1;
    int rc = WaitFor(pid, limit);
    if (rc < 0) { kill(pid, SIGKILL); waitpid(pid, nullptr, 0); }
    return rc;
}

std::string ReadFile(const std::string& path) {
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

TEST(PmDemo, TypedTextShowsUnderXvfbAndTheProgramEndsCleanly) {
    char dirTemplate[] = "/tmp/pm_demo_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string shot = dir + "/shot.png", out = dir + "/demo.out", supp = dir + "/lsan.supp";
    // The X and SDL libraries keep a few allocations to the end; they are not ours.
    std::ofstream(supp) << "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libXext\nleak:libXcursor\nleak:libXi\n";
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "TW_DEMO_SHOT=" + shot,
                                    "LSAN_OPTIONS=suppressions=" + supp, "SDL_AUDIODRIVER=dummy"};
    pid_t demo = Spawn({PM_DEMO_PATH}, env, out);
    ASSERT_GT(demo, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "PM Demo", "windowfocus", "--sync"}, xenv), 0);
    // X delivers events in order: the close comes after the typed keys.
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "40", "hello"}, xenv), 0);
    EXPECT_EQ(RunTool({"xdotool", "key", "alt+F4"}, xenv), 0);
    int rc = WaitFor(demo, std::chrono::seconds(40));
    if (rc < 0) { kill(demo, SIGKILL); waitpid(demo, nullptr, 0); }
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
    EXPECT_NE(ReadFile(out).find("typed: hello"), std::string::npos) << ReadFile(out);
    cairo_surface_t* img = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img), stride = cairo_image_surface_get_stride(img);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    const unsigned char* data = cairo_image_surface_get_data(img);
    int red = 0;
    for (int y = 0; y < h; ++y)
        for (int px = 0; px < w; ++px) {
            uint32_t v = *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(px) * 4) & 0xFFFFFF;
            if (v == 0xFF0000) ++red;  // the typed line is drawn in red
        }
    EXPECT_GT(red, 40);
    cairo_surface_destroy(img);
    std::remove(shot.c_str());
    std::remove(out.c_str());
    std::remove((out + ".err").c_str());
    std::remove(supp.c_str());
    rmdir(dir.c_str());
}

}  // namespace
