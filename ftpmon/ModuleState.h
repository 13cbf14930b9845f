// CONNVIEW's module state: one connections window at a time. The window
// thread writes the window's fields, the caller of FTPConnections and the
// reader thread read them; every field that crosses threads is atomic.
#pragma once
#include "ftpmon/ModuleThread.h"
#include "connview/ConnView.h"
#include <atomic>

namespace connview {

class MirrorList;
class PendingTexts;

struct ModuleState {
    // Kept by SetFTPGlobalVars (file manager's thread); null until then.
    std::atomic<IniData*> ini{nullptr};
    std::atomic<AppData*> app{nullptr};
    std::atomic<WndData*> wnd{nullptr};
    std::atomic<FlagData*> flag{nullptr};
    std::atomic<LONG> fifthArgument{0};  // kept; nothing reads it
    std::atomic<LONG> cxScreen{0}, cyScreen{0};

    // The current window (written by the window thread).
    std::atomic<HMODULE> module{0};
    std::atomic<HWND> hwndFrame{0};
    std::atomic<HWND> hwndClient{0};
    std::atomic<HWND> hwndCnr{0};
    std::atomic<BOOL> bFTPConnect{FALSE};
    std::atomic<HFILE> hIPC{0};
    std::atomic<ConnWindowHandle*> handleBlock{nullptr};
    std::atomic<MirrorList*> mirrorList{nullptr};
    std::atomic<PendingTexts*> pendingTexts{nullptr};  // the window thread's texts to show
    std::atomic<HPOINTER> frameIcon{0};

    // Set-up hand-over between FTPConnections and the window thread; both
    // events are made once and kept for the life of the module.
    HEV setupEvent = 0;                      // posted when the window is up or its thread has ended
    HEV endedEvent = 0;                      // posted when the window thread has ended
    std::atomic<bool> windowThreadEnded{true};  // no window thread runs
    ModuleThread windowThread;  // started by FTPConnections, joined by the next one or at the module's end
    ModuleThread readerThread;  // started and joined by the window thread
    // The reader thread: the window thread waits for its end before it closes the pipe.
    std::atomic<HEV> readerEnded{0};
    std::atomic<bool> pipeShutDown{false};   // the pipe was shut down for the window's end
};

ModuleState& State();
// Frees the state and its two events at the module's end, once its threads
// are done with it (HandleBlock.cpp's last step).
void ReleaseState();

inline constexpr char kFont[] = "8.Helv";
inline constexpr char kVersion[] = "1.01.00d";
inline constexpr char kErrorCaption[] = "FTP Connection Error";
inline constexpr char kWindowTitle[] = "FTP Connections";

}  // namespace connview
