// The thread on which the editor runs: it has its own anchor block, queue
// and object window ("ObjEditor"), named in WndData and AppData, and a
// message loop until the editor closes (its close-down posts WM_CLOSE to
// the object window) or the program ends. Files are handed to the editor
// on this thread; when the editor has closed, the next files get a new
// thread.
#pragma once
#include "host/EditorModule.h"
#include "host/HostBlocks.h"
#include "os2/doscalls.h"
#include <atomic>
#include <string>
#include <vector>

class EditorThread {
public:
    bool Start(HostBlocks& blocks);
    void Stop();  // posts WM_QUIT to its window and waits for the thread
    HWND window() const { return hwnd_.load(); }

    // The editor the files go to, and the folders its start is given.
    void UseEditor(EditorModule* editor, const std::string& iniDir) {
        editor_ = editor;
        iniDir_ = iniDir;
    }
    // Opens the files (Linux paths or drive paths) in the editor on its
    // thread, starting a new thread when the editor closed the last one.
    // Returns false when no editor is loaded or the thread did not start.
    // readOnly opens them for viewing.
    bool OpenFiles(const std::vector<std::string>& files, bool readOnly = false);

    // The argument text for files: each path in drive form and in quotes.
    static std::string ArgumentText(const std::vector<std::string>& files);

    // True while the editor has main windows open.
    bool EditorOpen() const;
    // Closes the editor's main windows one by one through the editor's own
    // close (its save questions), then posts `answer` to `notify`: mp1 TRUE
    // once the editor has ended, FALSE when the user kept a window (Cancel
    // keeps it and every window not yet asked). False when no editor runs.
    bool RequestClose(HWND notify, ULONG answer);
    // The editor's notices of its ends read from the file manager's queue
    // (one element per close, its request word the process id).
    ULONG ClosesNoticed() const { return closes_.load(); }

private:
    static void APIENTRY Main(ULONG_PTR self);
    static MRESULT EXPENTRY ObjEditorProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    void CloseNextMainWindow(HWND hwnd);
    void CheckClosed(HWND hwnd, LONG slot, HWND frame);
    void AnswerClose(bool ended);
    void ReadCloseNotices();
    HostBlocks* blocks_ = nullptr;
    EditorModule* editor_ = nullptr;
    std::string iniDir_;
    TID tid_ = 0;
    HEV ready_ = 0;
    std::atomic<HWND> hwnd_{0};      // written by the thread once its window exists, 0 when it ended
    std::atomic<bool> running_{false};  // written by the thread
    std::atomic<HWND> closeNotify_{0};  // the window waiting for a close's answer
    ULONG closeAnswer_ = 0;
    std::atomic<ULONG> closes_{0};
};
