// tarnhost: the stand-in for the file manager's main program. It owns the
// shared blocks, loads TARNCORE as a module, hands it the blocks, runs the
// editor's thread with its object window and shows what the libraries post
// on its message line. Without a window system it runs on TARNCORE's
// headless desk and writes each new message-line text to standard output.
//
//   tarnhost [--post-error TEXT] [--post-info TEXT] [--exit] [FILE...]
#include "CoreModule.h"
#include "HostBlocks.h"
#include "HostMessages.h"
#include "os2.h"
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
    bool exitAfterStart = false;
};

bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--post-error" || a == "--post-info") && i + 1 < argc) (a == "--post-error" ? o->errors : o->infos).push_back(argv[++i]);
        else if (a == "--exit") o->exitAfterStart = true;
        else if (a == "--help" || a == "-h") return false;
        else if (a.rfind("--", 0) == 0) { std::fprintf(stderr, "tarnhost: unknown option %s\n", a.c_str()); return false; }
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

// The editor's thread: until the editor library is loaded it only holds
// its place in the thread table and waits for the program's end.
struct EditorThread {
    HEV quit = 0;
    TID tid = 0;
    AppData* app = nullptr;
};

void APIENTRY EditorThreadMain(ULONG_PTR arg) {
    auto* et = reinterpret_cast<EditorThread*>(arg);
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    TID tid = tib->tib_ptib2->tib2_ultid;
    et->app->tidObjEditor = tid;
    DosWaitEventSem(et->quit, SEM_INDEFINITE_WAIT);
    et->app->tidObjEditor = 0;
}

class MessageLineEcho {
public:
    explicit MessageLineEcho(CoreModule& core) : core_(core) {}
    void Poll() {
        char text[300] = {};
        core_.TwHeadlessQueryText(hostwnd::kMsgLine, text, sizeof text);
        if (last_ == text) return;
        last_ = text;
        if (!last_.empty()) std::printf("Message line: %s\n", text);
        std::fflush(stdout);
    }
private:
    CoreModule& core_;
    std::string last_;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        std::fprintf(stderr, "usage: tarnhost [--post-error TEXT] [--post-info TEXT] [--exit] [FILE...]\n");
        return 2;
    }
    CoreModule core;
    std::string error;
    if (!core.Load(&error)) {
        std::fprintf(stderr, "tarnhost: %s\n", error.c_str());
        return 1;
    }
    for (ULONG i = 0; i < kHostMessageCount; ++i) core.TwHeadlessRegisterMessage(0, kHostMessages[i].id, kHostMessages[i].text);

    auto blocks = std::make_unique<HostBlocks>();
    blocks->Fill(core, UserDir("TW_HOME_DIR", "XDG_DATA_HOME", "/.local/share/tarnwell"),
                 UserDir("TW_LOG_DIR", "XDG_STATE_HOME", "/.local/state/tarnwell"));
    blocks->tw->hmodCore = 1;
    ULONG start = core.SetDLLGlobalVars(blocks->ini.get(), blocks->app.get(), blocks->size.get(), blocks->wnd.get(),
                                        blocks->flag.get(), blocks->tw.get(), blocks->bbl.get(), 1);
    if (start == 2 || start == 0xFFFF) {
        std::fprintf(stderr, "tarnhost: TARNCORE refused the program's blocks (%lu)\n", (unsigned long)start);
        blocks->Release(core);
        return 1;
    }
    ThreadEntry& main = blocks->app->aThreads[1];
    main.tid = 1;
    main.counted = 1;
    std::strcpy(main.szText, "Main");

    EditorThread editor;
    editor.app = blocks->app.get();
    DosCreateEventSem(nullptr, &editor.quit, 0, FALSE);
    DosCreateThread(&editor.tid, EditorThreadMain, reinterpret_cast<ULONG_PTR>(&editor), 0, 256 * 1024);

    MessageLineEcho echo(core);
    for (const std::string& text : opt.errors) {
        std::snprintf(blocks->app->szError, sizeof blocks->app->szError, "%s", text.c_str());
        core.PostErrorMsg(0, TRUE, 1);
        echo.Poll();
    }
    for (const std::string& text : opt.infos) {
        std::snprintf(blocks->app->szInfo, sizeof blocks->app->szInfo, "%s", text.c_str());
        core.PostInfoMsg(0, FALSE, TRUE, TRUE);
        echo.Poll();
    }
    for (const std::string& file : opt.files)
        std::printf("tarnhost: %s waits for the editor, which is not built yet\n", file.c_str());

    if (!opt.exitAfterStart) {
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        std::printf("tarnhost: running (Ctrl+C ends it)\n");
        std::fflush(stdout);
        while (!quitRequested) {
            DosSleep(100);
            echo.Poll();
        }
    }
    DosPostEventSem(editor.quit);
    TID wait = editor.tid;
    DosWaitThread(&wait, DCWW_WAIT);
    DosCloseEventSem(editor.quit);
    blocks->Release(core);
    return 0;
}
