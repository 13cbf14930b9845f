// tarnhost: the stand-in for the file manager's main program. It owns the
// shared blocks, loads TARNCORE as a module and hands it the blocks, and
// runs its main window of two directory panes, and the editor's thread with
// its object window. It runs on the display that TW_DISPLAY chooses
// (headless without a desktop).
//
//   tarnhost [--dir PATH] [--other PATH] [--filter TEXT] [--post-error TEXT] [--post-info TEXT]
//            [--connections] [--file-info PATH] [--ea PATH] [--print FILE] [--probe] [--screenshot PNG]
//            [--exit] [FILE...]
//
// --dir and --other are the folders of the two panes, --filter the first
// pane's filter. --connections opens the FTP Connections window (CONNVIEW).
// --file-info and --ea open the file information dialog and the EA viewer
// on a file or folder; --print (repeatable) opens the print dialog for the
// files. --probe writes the message line and the panes' listings to
// standard output once the program is idle, and again when it ends; --exit
// ends it then instead of running the window. --screenshot writes the
// desktop once idle, and again at each SIGUSR1.
#include "host/HostApp.h"
#include "os2/doscalls.h"
#include "os2/internal/Display.h"
#include "os2/pmcontainer.h"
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

std::atomic<bool> quitRequested{false};  // written by the signal handlers
void OnSignal(int) { quitRequested = true; }
void OnShotSignal(int) { RequestScreenshot(); }

bool ParseArgs(int argc, char** argv, HostOptions* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool value = i + 1 < argc;
        if ((a == "--post-error" || a == "--post-info") && value)
            (a == "--post-error" ? o->errors : o->infos).push_back(argv[++i]);
        else if (a == "--screenshot" && value) o->screenshot = argv[++i];
        else if (a == "--dir" && value) o->dir = argv[++i];
        else if (a == "--other" && value) o->other = argv[++i];
        else if (a == "--filter" && value) o->filter = argv[++i];
        else if (a == "--probe") o->probe = true;
        else if (a == "--exit") o->exitAfterStart = true;
        else if (a == "--connections") o->connections = true;
        else if (a == "--file-info" && value) o->fileInfo = argv[++i];
        else if (a == "--ea" && value) o->eaViewer = argv[++i];
        else if (a == "--print" && value) o->print.push_back(argv[++i]);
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

// The message line and each pane's folder, status and file rows.
void Probe(HostApp& app) {
    char text[300] = {};
    WinQueryWindowText(app.main.msgLine, sizeof text, text);
    std::printf("Message line: %s\nMessage line colour: %06lX\n", text, (unsigned long)PixelAt(app.main.msgLine));
    for (DirPane& pane : app.panes) {
        WinQueryWindowText(pane.status, sizeof text, text);
        std::printf("Pane %lu: %s\nStatus: %s\n", (unsigned long)pane.data.ulPane, pane.folder.c_str(), text);
        auto* rec = static_cast<FileRecord*>(
            PVOIDFROMMR(WinSendMsg(pane.files, CM_QUERYRECORD, MPVOID, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
        for (; rec && rec != reinterpret_cast<FileRecord*>(-1);
             rec = static_cast<FileRecord*>(PVOIDFROMMR(WinSendMsg(pane.files, CM_QUERYRECORD, MPFROMP(rec),
                                                                   MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)))))
            std::printf("File: %s|%s|%s|%s|%s\n", rec->pszName, rec->szSize, rec->szDate, rec->szTime, rec->szAttr);
        std::printf("Filter %lu: %s\n", (unsigned long)pane.data.ulPane, pane.filter.c_str());
    }
    std::printf("About: %s\n", app.blocks.wnd->hwndAbout ? "open" : "closed");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions opt;
    if (!ParseArgs(argc, argv, &opt)) {
        std::fprintf(stderr, "usage: tarnhost [--dir PATH] [--other PATH] [--filter TEXT] [--post-error TEXT] "
                             "[--post-info TEXT] [--connections] [--file-info PATH] [--ea PATH] [--print FILE] [--probe] "
                             "[--screenshot PNG] [--exit] [FILE...]\n");
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGUSR1, OnShotSignal);
    opt.homeDir = UserDir("TW_HOME_DIR", "XDG_DATA_HOME", "/.local/share/tarnwell");
    opt.logDir = UserDir("TW_LOG_DIR", "XDG_STATE_HOME", "/.local/state/tarnwell");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    auto app = std::make_unique<HostApp>();
    std::string error;
    int status = 0;
    if (!app->Start(hab, hmq, opt, &error)) {
        std::fprintf(stderr, "tarnhost: %s\n", error.c_str());
        status = 1;
    } else {
        app->editor.Start(app->blocks);
        for (const std::string& text : opt.errors) app->PostError(text);
        for (const std::string& text : opt.infos) app->PostInfo(text);
        if (opt.connections && !app->connections) status = 1;
        else if (opt.connections && !app->connections->Open())
            std::fprintf(stderr, "tarnhost: the FTP Connections window could not be opened (is skiffd running?)\n");
        if (!opt.fileInfo.empty() && !app->OpenFileInfo(opt.fileInfo))
            std::fprintf(stderr, "tarnhost: the file information dialog could not be opened on %s\n", opt.fileInfo.c_str());
        if (!opt.eaViewer.empty() && !app->OpenEAViewer(opt.eaViewer))
            std::fprintf(stderr, "tarnhost: the EA viewer could not be opened on %s\n", opt.eaViewer.c_str());
        if (!opt.print.empty()) app->OpenPrint(opt.print);
        if (!opt.files.empty() && !app->editor.OpenFiles(opt.files))
            std::fprintf(stderr, "tarnhost: the editor is not there to open the files\n");
        PumpUntilIdle(hab);
        if (opt.probe) Probe(*app);
        if (!opt.screenshot.empty() && !WriteScreenshot(opt.screenshot)) {
            std::fprintf(stderr, "tarnhost: the screenshot could not be written to %s\n", opt.screenshot.c_str());
            status = 1;
        }
        if (!opt.exitAfterStart) {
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
        if (opt.probe && !opt.exitAfterStart) Probe(*app);
        app->editor.Stop();
        app->Stop();
    }
    app.reset();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    os2::ShutdownDisplay();  // the display's thread ends before the process does
    return status;
}
