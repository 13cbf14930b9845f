// Printing end to end under a real X server and a real cupsd: tarnhost
// --print FILE opens the print dialog, xdotool picks the PDF queue and
// presses Print, and the queue gets the file's text as a PDF.
#include "tests/os2/pm/demo/XvfbSession.h"
#include "tests/os2/spl/support/CupsTestServer.h"
#include "tests/support/MissingPeer.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <signal.h>

namespace {

using namespace xvfbtest;
namespace fs = std::filesystem;

// The print dialog's title bar: the active title colour in the middle of
// the screen, below the main window's (inactive then) title.
bool DialogUp(const std::string& png) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    bool up = false;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        const unsigned char* d = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s), h = cairo_image_surface_get_height(s);
        for (int y = 250; y < std::min(h, 450) && !up; ++y) {
            uint32_t px = *reinterpret_cast<const uint32_t*>(d + size_t(y) * size_t(stride) + 500 * 4) & 0xFFFFFF;
            up = px == 0x000080;
        }
    }
    cairo_surface_destroy(s);
    return up;
}

TEST(PrintXvfb, PrintDialogSendsTheFileToThePdfQueue) {
    std::string why;
    auto server = cupstest::CupsTestServer::Start(&why);
    if (!server) TW_SKIP_WITHOUT_PEER() << why;
    std::string office, pdf;
    ASSERT_TRUE(server->AddFileQueue("Office", "Office laser", &office));
    ASSERT_TRUE(server->AddFileQueue("PDF", "PDF files", &pdf));  // keeps the PDF as sent
    ASSERT_TRUE(server->SetDefault("Office"));
    std::string dir = server->Folder() + "/host";
    fs::create_directories(dir + "/config");
    std::string file = dir + "/letter.txt", shot = dir + "/shot.png", out = dir + "/host.out";
    {
        std::ofstream text(file);
        for (int i = 1; i <= 80; ++i) text << "Printed line " << i << " of the letter\n";
    }
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string supp = dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "HOME=" + dir,
                                    "TW_CONFIG_DIR=" + dir + "/config", "TW_LOG_DIR=" + dir, "TW_HOME_DIR=" + dir,
                                    "SDL_AUDIODRIVER=dummy", "CUPS_SERVER=" + server->Socket(),
                                    "LSAN_OPTIONS=suppressions=" + supp};
    pid_t pid = Spawn({TARNHOST_PATH, "--dir", dir, "--print", file, "--probe", "--screenshot", shot}, env, out);
    ASSERT_GT(pid, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    auto freshShot = [&] {
        fs::remove(shot);
        kill(pid, SIGUSR1);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(shot) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(shot);
    };
    // The program is up (and its signal handler in place) once its first
    // shot is written.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(shot) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool up = false;
    while (!up && std::chrono::steady_clock::now() < end) up = freshShot() && DialogUp(shot);
    ASSERT_TRUE(up) << "no print dialog; " << ReadFile(out) << ReadFile(out + ".err");
    fs::copy_file(shot, dir + "/dialog.png");
    // The list has the focus with the default queue selected: one down is
    // "PDF files"; Enter presses Print.
    ASSERT_EQ(RunTool({"xdotool", "key", "Down"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "Return"}, xenv), 0);
    // Wait for the job to finish.
    int jobId = 0;
    end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!jobId && std::chrono::steady_clock::now() < end) {
        for (const auto& j : server->Jobs()) jobId = j.id;
        if (!jobId) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(jobId, 0) << "no job reached the spooler";
    EXPECT_EQ(server->WaitForJob(jobId).state, 9);
    EXPECT_EQ(ReadFile(office), "");
    std::string text;
    fs::copy_file(pdf, dir + "/job.pdf");
    ASSERT_EQ(cupstest::RunProgram({"pdftotext", "-layout", dir + "/job.pdf", "-"}, &text), 0);
    EXPECT_NE(text.find("Printed line 1 of the letter"), std::string::npos) << text;
    EXPECT_NE(text.find("Printed line 80 of the letter"), std::string::npos);
    ASSERT_TRUE(freshShot());
    EXPECT_FALSE(DialogUp(shot));  // Print closed the dialog
    kill(pid, SIGTERM);
    int rc = WaitFor(pid, std::chrono::seconds(30));
    if (rc < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(rc, 0) << ReadFile(out + ".err");
}

}  // namespace

namespace {

// The editor's Print (Alt+P) under a real X server: the print dialog for
// the buffer's file, Setup opens Page Setup (its picture is kept beside
// the test's files), and Print sends the file to the default queue.
TEST(PrintXvfb, TheEditorsPrintReachesTheQueueAndPageSetup) {
    std::string why;
    auto server = cupstest::CupsTestServer::Start(&why);
    if (!server) TW_SKIP_WITHOUT_PEER() << why;
    std::string office;
    ASSERT_TRUE(server->AddFileQueue("Office", "Office laser", &office));
    ASSERT_TRUE(server->SetDefault("Office"));
    std::string dir = server->Folder() + "/editor";
    fs::create_directories(dir + "/config");
    std::string file = dir + "/memo.txt", out = dir + "/host.out";
    {
        std::ofstream text(file);
        for (int i = 1; i <= 30; ++i) text << "Memo line " << i << "\n";
    }
    Xvfb x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    std::string supp = dir + "/lsan.supp";
    WriteLsanSuppressions(supp);
    std::vector<std::string> env = {"DISPLAY=" + x.display, "TW_DISPLAY=sdl", "HOME=" + dir,
                                    "TW_CONFIG_DIR=" + dir + "/config", "TW_LOG_DIR=" + dir, "TW_HOME_DIR=" + dir,
                                    "SDL_AUDIODRIVER=dummy", "CUPS_SERVER=" + server->Socket(),
                                    "LSAN_OPTIONS=suppressions=" + supp};
    std::string shot = dir + "/page-setup.png";
    pid_t pid = Spawn({TARNHOST_PATH, "--dir", dir, "--screenshot", dir + "/start.png", file}, env, out);
    ASSERT_GT(pid, 0);
    std::vector<std::string> xenv = {"DISPLAY=" + x.display};
    auto end = std::chrono::steady_clock::now();
    auto waitName = [&](const char* name) { return RunTool({"xdotool", "search", "--sync", "--name", name}, xenv) == 0; };
    // The main window's title names the file once it is loaded.
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Quillpad - .*memo.txt", "windowfocus", "--sync"}, xenv), 0)
        << ReadFile(out + ".err");
    ASSERT_EQ(RunTool({"xdotool", "key", "alt+p"}, xenv), 0);
    ASSERT_TRUE(waitName("^Print$")) << ReadFile(out + ".err");
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "^Print$", "windowfocus", "--sync"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "alt+s"}, xenv), 0);  // Setup
    ASSERT_TRUE(waitName("Print Options")) << ReadFile(out + ".err");
    // The program writes its picture on SIGUSR1 (to the --screenshot path).
    fs::remove(dir + "/start.png");
    kill(pid, SIGUSR1);
    end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir + "/start.png") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (fs::exists(dir + "/start.png")) fs::copy_file(dir + "/start.png", shot);
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "Print Options", "windowfocus", "--sync"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "alt+c"}, xenv), 0);  // Cancel
    ASSERT_EQ(RunTool({"xdotool", "search", "--sync", "--name", "^Print$", "windowfocus", "--sync"}, xenv), 0);
    ASSERT_EQ(RunTool({"xdotool", "key", "alt+p"}, xenv), 0);  // Print
    int jobId = 0;
    end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!jobId && std::chrono::steady_clock::now() < end) {
        for (const auto& j : server->Jobs()) jobId = j.id;
        if (!jobId) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(jobId, 0) << "no job reached the spooler; " << ReadFile(out + ".err");
    cupstest::JobInfo job = server->WaitForJob(jobId);
    EXPECT_EQ(job.state, 9);
    EXPECT_EQ(job.title, "memo.txt");
    fs::copy_file(office, dir + "/job.pdf");
    std::string text;
    ASSERT_EQ(cupstest::RunProgram({"pdftotext", "-layout", dir + "/job.pdf", "-"}, &text), 0);
    EXPECT_NE(text.find("Memo line 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Memo line 30"), std::string::npos);
    // TW_TEST_PICTURES keeps the picture of Page Setup for a look.
    if (const char* keep = std::getenv("TW_TEST_PICTURES"); keep && fs::exists(shot))
        fs::copy_file(shot, std::string(keep) + "/page-setup.png", fs::copy_options::overwrite_existing);
    kill(pid, SIGTERM);
    int rc = WaitFor(pid, std::chrono::seconds(30));
    if (rc < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace
