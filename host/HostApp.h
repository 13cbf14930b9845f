// The file manager stand-in as one object: the loaded TARNCORE, the blocks
// it hands the libraries, the main window with its two directory panes,
// its dialogs and its saved state. It lives on the program's main thread,
// which owns every window here; other threads reach it by posted messages.
#pragma once
#include "host/ConnectionsWindow.h"
#include "host/CoreModule.h"
#include "host/DirPane.h"
#include "host/EditorModule.h"
#include "host/EditorThread.h"
#include "host/HostBlocks.h"
#include "host/MainWindow.h"
#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct HostOptions {
    std::string dir, other, filter;  // --dir, --other, --filter
    std::string homeDir, logDir;     // AppData's home and log folders
    std::string screenshot;
    std::vector<std::string> errors, infos, files;
    bool probe = false, exitAfterStart = false;
    bool connections = false;        // --connections: open the FTP Connections window at the start
    std::string fileInfo, eaViewer;  // --file-info PATH, --ea PATH: open those dialogs at the start
    std::vector<std::string> print;  // --print FILE: the print dialog for these files at the start
};

class HostApp {
public:
    CoreModule core;
    HostBlocks blocks;
    MainWindow main;
    DirPane panes[2];
    std::unique_ptr<ConnectionsWindow> connections;  // CONNVIEW, when it loaded
    EditorModule quillpad;    // QUILLPAD, when it loaded (hmod 0 otherwise)
    EditorThread editor;      // the thread the editor runs on
    HostOptions options;
    HWND help = 0;            // the help instance of the program's help library
    HWND sizeDialog = 0;      // the operation dialog of a running "~Size"
    HWND printDialog = 0;     // TARNCORE's print dialog while it is open
    bool saveOnExit = true;   // "Close w/o Save" clears it
    bool exitAsked = false;   // the exit waits for the editor's close

    // Loads TARNCORE, makes the windows and hands the blocks over; on the
    // calling thread, which must have a message queue. False with a reason.
    bool Start(HAB hab, HMQ hmq, const HostOptions& options, std::string* error);
    // Saves the state (unless "Close w/o Save") and takes the windows down.
    void Stop();
    // The program's exit (File > Exit, Alt+F4, the window's close): true
    // when it may end now. With editor windows open it asks the editor to
    // close them first (its save questions) and answers false; the
    // editor's answer (kWmEditorClosed) ends the program, or, after a
    // Cancel, keeps everything.
    bool MayExit();
    void EditorCloseAnswered(bool ended);

    DirPane& ActivePane();
    void SetActivePane(DirPane& pane);
    DirPane* PaneOf(const DirWndData* data);
    void Command(USHORT id);
    void OpenAbout();
    void OpenFilter();
    // TARNCORE's file information dialog and EA viewer on a path (drive form
    // or Linux path); an open one takes the new path. False when the dialog
    // could not be made.
    bool OpenFileInfo(const std::string& path);
    bool OpenEAViewer(const std::string& path);
    // What the File menu's dialogs work on: the active pane's current file,
    // else the folder it shows.
    std::string CurrentObject();
    // The cursor went to another file: an open EA viewer follows it.
    void SelectionChanged(const std::string& path);
    void StartSizeCount();
    // The end of a "~Size" count (on the main thread): figures and clean-up.
    void FinishSizeCount(struct SizeJob* job);
    // Shows an error or information text on the message line.
    void PostError(const std::string& text);
    void PostInfo(const std::string& text);
    // Views or edits a file through the editor, when it is there.
    void ViewFile(const std::string& path);
    void EditFile(const std::string& path);
    // "~Edit" and "~View" of the File menu: the pane's current file, or the
    // files the user picks in the file dialog when there is none.
    void EditOrViewCurrent(bool readOnly);
    // "~Print...": TARNCORE's print dialog for files (the pane's selected
    // files, else its current file, else those picked in the file dialog).
    void OpenPrint(std::vector<std::string> files);
    void PrintSelection();
    // Goes to the folder of a file and selects it (message 4301).
    void ShowFile(const std::string& path);
    // The registration of one of the program's counted threads.
    bool RegisterThread(TID tid, HAB hab, HMQ hmq, const char* name);
    void UnregisterThread(TID tid);

private:
    void LoadState();
    void SaveState();
    HAB hab_ = 0;
};

// Asks for a screenshot to options.screenshot (safe in a signal handler);
// the main window writes it within a tenth of a second, also while a
// dialog of the program is up.
void RequestScreenshot();
// Writes the desktop as PNG, whole when it appears under its name.
bool WriteScreenshot(const std::string& path);
// A screenshot when one was asked for (the main object window's timer).
void TakeRequestedScreenshot(HostApp& app);

// Folder names as the program shows them: drive form for a Linux path.
std::string DriveForm(const std::string& path);
