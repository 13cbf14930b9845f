// The editor-wide start state: the file manager's blocks as the editor
// keeps them, the start and initialisation directories, the file list and
// flags of the current start, the title table handed to the file manager,
// and the process-wide switches that the logs and the load threads read.
// One copy in the library; SetGlobalVars clears it.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>
#include "editor/startup/IniRecords.h"
#include "editor/startup/KeyBindings.h"
#include "os2/types.h"
#include "tarncore/AppData.h"
#include "tarncore/IniData.h"
#include "tarncore/TWData.h"
#include "tarncore/WndData.h"

namespace quillpad {

constexpr int kMaxStartFiles = 100;
constexpr int kTitleSize = 260;

// The flags a start's options set; reset by each start.
struct StartFlags {
    LONG OpenReadOnly = 0;          // view mode
    LONG OpenHex = 0;               // hex mode
    LONG OpenBackground = 0;        // do not take the focus
    LONG OpenClipboard = 0;         // open the Clipboard view
    LONG OpenModeRequest = 0;       // apply OpenMode when no name is given
    LONG FileDialogAfterStart = 0;  // run the "Load File(s)" dialog at the end
};

struct EditorState {
    // The file manager's blocks (never freed here) and what the editor
    // keeps of them at SetGlobalVars.
    TWData* tw = nullptr;
    ULONG TWFirst = 0;
    HMODULE hmodEditor = 0;
    HMODULE hmodCore = 0;
    HWND hwndManager = 0;
    HEV hevEditorClosed = 0;
    IniData* ini = nullptr;
    WndData* wnd = nullptr;
    AppData* app = nullptr;

    std::string StartDir;           // key file, help and key listing live here
    std::string IniDir;             // "QUILLPAD.INI" and the logs live here
    std::vector<std::string> FileList;
    StartFlags flags;
    char WndTitles[12][kTitleSize] = {};  // the file manager reads these
    HWND CurFileWnd = 0;            // the file manager's current file window
    std::atomic<LONG> ThreadCount{0};     // the editor's worker threads (TARNCORE's thread bar adds it)
    ULONG ProcessCodePage = 0;
    std::atomic<LONG> DebugOn{0};   // the debug lines are written only while set
    std::atomic<LONG> TrapFlag{0};  // load threads trapped that have not reached their recovery yet
    std::atomic<LONG> PMFault{0};   // the last trap lay in a window-system module
    LONG cxScreen = 0, cyScreen = 0;
    LONG FirstRun = 0;              // "QUILLPAD.INI" did not exist at start-up
    HWND StartActiveWnd = 0;        // the active window when the start began

    // Made by SetGlobalVars, live as long as the library.
    HEV hevStartGate = 0;           // created posted; keeps starts and load errors apart
    HEV hevCloseWait = 0;           // posted by CloseQuillpad
    // Made by InitSettings at each first start.
    HEV hevAutosaveEnded = 0;       // posted by the autosave thread at its end; short pauses wait on it
    HEV hevLoadBusy = 0;            // LoadBusyEvent: posted when a load request ends
    HEV hevPause = 0;               // waited on with a time-out for short pauses

    // The window side's answers to the logs: the warning alarm and the box
    // for a log that could not be opened (null: none).
    std::function<void()> alarm;
    std::function<void(const std::string& text)> logOpenFailed;
};

EditorState& Editor();

// The settings and the other records of "QUILLPAD.INI" in use.
IniSettings& Ini();
inline SettingsRecord& Settings() { return Ini().settings; }

// The key assignments and macros of the key file.
KeyBindings& Keys();

// Clears the editor-wide state as SetGlobalVars does (the semaphores
// stay). The blocks are forgotten.
void ClearEditorState();

}  // namespace quillpad
