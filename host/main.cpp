// tarnhost: the stand-in for the file manager's main program. It owns the
// shared blocks, loads TARNCORE as a module and hands it the blocks, runs its
// main window with the message line that shows what the libraries post, and
// the editor's thread with its object window. It runs on the display that
// TW_DISPLAY chooses (headless without a desktop).
//
//   tarnhost [--post-error TEXT] [--post-info TEXT] [--probe] [--screenshot PNG] [--exit] [FILE...]
//
// --probe writes the message line's text and colour to standard output once
// the program is idle; --exit ends it then instead of running the window.
#include "CoreModule.h"
#include "EditorModule.h"
#include "EditorThread.h"
#include "HostBlocks.h"
#include "HostMessages.h"
#include "MainWindow.h"
#include "os2/doscalls.h"
#include "os2/internal/Display.h"
#include "os2/pmwin.h"
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::atomic<bool> quitRequested{false};  // written by the signal handler
void OnSignal(int) { quitRequested = true; }

struct Options {
    std::vector<std::string> errors, infos, files;
    std::string screenshot;
    bool probe = false, exitAfterStart = false;
};

bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--post-error" || a == "--post-info") && i + 1 < argc)
            (a == "--post-error" ? o->errors : o->infos).push_back(argv[++i]);
        else if (a == "--screenshot" && i + 1 < argc) o->screenshot = argv[++i];
        else if (a == "--probe") o->probe = true;
        else if (a == "--exit") o->exitAfterStart = true;
        else if (a.rfind("--", 0) == 0 || a == "-h") return false;
        else o->files.push_back(a);
    }
    return true;
}

std::string UserDir(const char* override, const char* xdgVar, const char* fallback) {
    std::string dir;
    if (const char* d = std::getenv(override); d && *d) dir = d;
    else if (const char* x = std::getenv(xdgVar); x && *x) dir = std::string(x) + "/tarnwell";
    else if (const char* h = std::getenv("HOME"); h && *h) dir = std::string(h) + fallback;
    else dir = "/tmp/tarnwell";
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0700);
    return dir;
}

// Dispatches what the queue holds until it stays empty.
void PumpUntilIdle(HAB hab) {
    QMSG qmsg;
    for (int quiet = 0; quiet < 3;) {
        if (WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_REMOVE)) {
            quiet = 0;
            if (qmsg.msg == WM_QUIT) return;
            WinDispatchMsg(hab, &qmsg);
        } else {
            ++quiet;
            DosSleep(10);
        }
    }
}

ULONG PixelAt(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    POINTL p{swp.cx / 2, 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    os2::Surface& s = os2::CurrentDisplay().Desktop();
    if (p.x < 0 || p.y < 0 || p.x >= s.width || p.y >= s.height) return 0;
    return s.At(p.x, s.height - 1 - p.y) & 0xFFFFFF;
}

void Probe(const MainWindow& win) {
    char text[300] = {};
    WinQueryWindowText(win.msgLine, sizeof text, text);
    std::printf("Message line: %s\nMessage line colour: %06lX\n", text, (unsigned long)PixelAt(win.msgLine));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        std::fprintf(stderr, "usage: tarnhost [--post-error TEXT] [--post-info TEXT] [--probe] [--screenshot PNG] "
                             "[--exit] [FILE...]\n");
        return 2;
    }
    CoreModule core;
    std::string error;
    if (!core.Load(&error)) {
        std::fprintf(stderr, "tarnhost: %s\n", error.c_str());
        return 1;
    }
    for (ULONG i = 0; i < kHostMessageCount; ++i) core.TwHeadlessRegisterMessage(0, kHostMessages[i].id, kHostMessages[i].text);

    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    auto blocks = std::make_unique<HostBlocks>();
    blocks->Fill(core, UserDir("TW_HOME_DIR", "XDG_DATA_HOME", "/.local/share/tarnwell"),
                 UserDir("TW_LOG_DIR", "XDG_STATE_HOME", "/.local/state/tarnwell"));
    blocks->app->hab = hab;
    // The editor finds TARNCORE's exports and resources by its module handle.
    HMODULE hmodCore = 0;
    char failedModule[260] = {};
    if (DosLoadModule(failedModule, sizeof failedModule, "TARNCORE", &hmodCore) != NO_ERROR) hmodCore = 1;
    blocks->tw->hmodCore = hmodCore;
    EditorModule quillpad;
    std::string editorError;
    bool haveEditor = quillpad.Load(&editorError);
    if (!haveEditor) std::fprintf(stderr, "tarnhost: %s\n", editorError.c_str());
    blocks->tw->hmodEditor = quillpad.hmod;
    MainWindow win;
    if (!win.Create(hab, *blocks, core)) {
        std::fprintf(stderr, "tarnhost: the main window could not be created\n");
        return 1;
    }
    core.TwUseWindowSystem(TRUE);
    ULONG start = core.SetDLLGlobalVars(blocks->ini.get(), blocks->app.get(), blocks->size.get(), blocks->wnd.get(),
                                        blocks->flag.get(), blocks->tw.get(), blocks->bbl.get(), hmodCore);
    int status = 0;
    EditorThread editor;
    if (start == 2 || start == 0xFFFF) {
        std::fprintf(stderr, "tarnhost: TARNCORE refused the program's blocks (%lu)\n", (unsigned long)start);
        status = 1;
    } else {
        ThreadEntry& mainEntry = blocks->app->aThreads[1];
        mainEntry.tid = 1;
        mainEntry.hab = hab;
        mainEntry.hmq = hmq;
        mainEntry.counted = 1;
        std::strcpy(mainEntry.szText, "Main");
        win.StartBubbleHelp(*blocks, core);
        if (haveEditor) quillpad.SetGlobalVars(blocks->tw.get());
        editor.UseEditor(haveEditor ? &quillpad : nullptr, UserDir("TW_HOME_DIR", "XDG_DATA_HOME", "/.local/share/tarnwell"));
        editor.Start(*blocks);
        win.onEditFiles = [&editor](const std::vector<std::string>& files) { editor.OpenFiles(files); };

        for (const std::string& text : opt.errors) {
            std::snprintf(blocks->app->szError, sizeof blocks->app->szError, "%s", text.c_str());
            core.PostErrorMsg(0, TRUE, 1);
        }
        for (const std::string& text : opt.infos) {
            std::snprintf(blocks->app->szInfo, sizeof blocks->app->szInfo, "%s", text.c_str());
            core.PostInfoMsg(0, FALSE, TRUE, TRUE);
        }
        if (!opt.files.empty() && !editor.OpenFiles(opt.files))
            std::fprintf(stderr, "tarnhost: the editor is not there to open the files\n");
        PumpUntilIdle(hab);
        if (opt.probe) Probe(win);
        if (!opt.screenshot.empty() && !os2::WriteSurfacePng(os2::CurrentDisplay().Desktop(), opt.screenshot)) {
            std::fprintf(stderr, "tarnhost: the screenshot could not be written to %s\n", opt.screenshot.c_str());
            status = 1;
        }
        if (!opt.exitAfterStart) {
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
            QMSG qmsg;
            while (!quitRequested) {
                if (WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_REMOVE)) {
                    if (qmsg.msg == WM_QUIT) break;
                    WinDispatchMsg(hab, &qmsg);
                } else {
                    DosSleep(10);
                }
            }
        }
    }
    editor.Stop();
    core.TwUseWindowSystem(FALSE);
    win.Destroy();
    blocks->Release(core);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // The display's thread ends before the libraries' finalisers run.
    os2::ShutdownDisplay();
    return status;
}
