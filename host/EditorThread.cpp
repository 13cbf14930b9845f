// The editor's thread of the program.
#include "host/EditorThread.h"
#include "host/HostApp.h"
#include "os2/internal/DriveTable.h"
#include "os2/pmwin.h"
#include <cstring>
#include <memory>

namespace {

// Sent to the object window with a heap copy of the argument text.
constexpr ULONG kWmStartEditor = WM_USER + 300;
// Sent to the object window when the program ends: the editor closes.
constexpr ULONG kWmCloseEditor = WM_USER + 301;

struct StartRequest {
    EditorModule* editor;
    std::string startDir, iniDir, args;
};

// Posted to the object window: close the next main window of the editor
// (mp1), and check that the one of slot mp1 (frame mp2) has gone.
constexpr ULONG kWmCloseNextWindow = WM_USER + 302;
constexpr ULONG kWmCheckClosed = WM_USER + 303;

}  // namespace

MRESULT EXPENTRY EditorThread::ObjEditorProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* et = static_cast<EditorThread*>(WinQueryWindowPtr(hwnd, 0));
    switch (msg) {
    case kWmStartEditor: {
        std::unique_ptr<StartRequest> request(static_cast<StartRequest*>(PVOIDFROMMP(mp1)));
        if (request && request->editor && request->editor->StartEditor)
            request->editor->StartEditor(request->startDir.c_str(), request->iniDir.c_str(), request->args.c_str());
        return 0;
    }
    case kWmCloseEditor: {
        auto* editor = static_cast<EditorModule*>(PVOIDFROMMP(mp1));
        if (editor && editor->CloseQuillpad) editor->CloseQuillpad(nullptr);
        return 0;
    }
    case kWmCloseNextWindow:
        if (et) et->CloseNextMainWindow(hwnd);
        return 0;
    case kWmCheckClosed:
        if (et) et->CheckClosed(hwnd, LONGFROMMP(mp1), HWNDFROMMP(mp2));
        return 0;
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID); return 0;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

bool EditorThread::EditorOpen() const {
    if (!running_ || !blocks_) return false;
    for (HWND frame : blocks_->tw->hwndMainFrames)
        if (frame) return true;
    return false;
}

bool EditorThread::RequestClose(HWND notify, ULONG answer) {
    HWND hwnd = hwnd_.load();
    if (!hwnd || !EditorOpen()) return false;
    HWND none = 0;
    if (!closeNotify_.compare_exchange_strong(none, notify)) return true;  // one is under way
    closeAnswer_ = answer;
    if (!WinPostMsg(hwnd, kWmCloseNextWindow, MPVOID, MPVOID)) {
        closeNotify_ = 0;
        return false;
    }
    return true;
}

void EditorThread::AnswerClose(bool ended) {
    if (HWND notify = closeNotify_.exchange(0)) WinPostMsg(notify, closeAnswer_, MPFROMLONG(ended), MPVOID);
}

// On the editor's thread: the close message goes to the client, whose
// close asks its questions before it returns; the check posted after it
// comes after the window's own destruction, which the close posts.
void EditorThread::CloseNextMainWindow(HWND hwnd) {
    TWData* tw = blocks_->tw.get();
    for (LONG slot = 0; slot < 12; ++slot) {
        HWND frame = tw->hwndMainFrames[slot];
        if (!frame || !WinIsWindow(0, frame)) continue;
        HWND client = WinWindowFromID(frame, FID_CLIENT);
        // Its questions come up over the editor's window, which has the
        // keyboard, as when the user closes it there.
        WinSetActiveWindow(HWND_DESKTOP, frame);
        WinSendMsg(client ? client : frame, WM_CLOSE, MPVOID, MPVOID);
        WinPostMsg(hwnd, kWmCheckClosed, MPFROMLONG(slot), MPFROMHWND(frame));
        return;
    }
    AnswerClose(true);
}

void EditorThread::CheckClosed(HWND hwnd, LONG slot, HWND frame) {
    TWData* tw = blocks_->tw.get();
    if (slot >= 0 && slot < 12 && tw->hwndMainFrames[slot] == frame && WinIsWindow(0, frame)) {
        AnswerClose(false);  // kept: the user said Cancel
        return;
    }
    CloseNextMainWindow(hwnd);
}

void EditorThread::ReadCloseNotices() {
    HQUEUE queue = blocks_->tw->hqManager;
    if (!queue) return;
    PPIB pib = nullptr;
    DosGetInfoBlocks(nullptr, &pib);
    REQUESTDATA request{};
    ULONG size = 0;
    PVOID data = nullptr;
    BYTE priority = 0;
    while (DosReadQueue(queue, &request, &size, &data, 0, DCWW_NOWAIT, &priority, 0) == NO_ERROR)
        if (pib && request.ulData == pib->pib_ulpid) ++closes_;
}

void APIENTRY EditorThread::Main(ULONG_PTR self) {
    auto* et = reinterpret_cast<EditorThread*>(self);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "TarnwellEditorObject", ObjEditorProc, 0, 96);
    HWND hwnd = WinCreateWindow(HWND_OBJECT, "TarnwellEditorObject", "ObjEditor", 0, 0, 0, 0, 0, 0, HWND_TOP, 0,
                                nullptr, nullptr);
    WinSetWindowPtr(hwnd, 0, et);
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    TID tid = tib->tib_ptib2->tib2_ultid;
    AppData* app = et->blocks_->app.get();
    // The program registers its own threads in the table with its own code.
    for (ULONG i = 2; i < 40; ++i) {
        ThreadEntry& e = app->aThreads[i];
        if (e.tid) continue;
        e.tid = tid;
        e.hab = hab;
        e.hmq = hmq;
        e.counted = 1;
        std::strcpy(e.szText, "ObjEditor");
        break;
    }
    app->tidObjEditor = tid;
    et->blocks_->wnd->hwndObjEditor = hwnd;
    et->hwnd_ = hwnd;
    et->running_ = true;
    DosPostEventSem(et->ready_);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    // The editor has ended: its notice is in the queue, and whoever waits
    // for its close hears of it.
    et->ReadCloseNotices();
    et->AnswerClose(true);
    app->tidObjEditor = 0;
    et->blocks_->wnd->hwndObjEditor = 0;
    for (ULONG i = 2; i < 40; ++i)
        if (app->aThreads[i].tid == tid) std::memset(static_cast<void*>(&app->aThreads[i]), 0, sizeof(ThreadEntry));
    et->hwnd_ = 0;
    WinDestroyWindow(hwnd);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    et->running_ = false;
}

bool EditorThread::Start(HostBlocks& blocks) {
    blocks_ = &blocks;
    if (!ready_ && DosCreateEventSem(nullptr, &ready_, 0, FALSE) != NO_ERROR) return false;
    ULONG posts = 0;
    DosResetEventSem(ready_, &posts);
    if (DosCreateThread(&tid_, Main, reinterpret_cast<ULONG_PTR>(this), 0, 512 * 1024) != NO_ERROR) return false;
    return DosWaitEventSem(ready_, 15000) == NO_ERROR;
}

void EditorThread::Stop() {
    if (!tid_) return;
    // The editor's windows live on the thread: they go before its queue.
    if (HWND hwnd = hwnd_.load(); hwnd && editor_) WinSendMsg(hwnd, kWmCloseEditor, MPFROMP(editor_), MPVOID);
    if (HWND hwnd = hwnd_.load()) WinPostMsg(hwnd, WM_QUIT, 0, 0);
    TID wait = tid_;
    DosWaitThread(&wait, DCWW_WAIT);
    tid_ = 0;
    if (ready_) DosCloseEventSem(ready_);
    ready_ = 0;
}

std::string EditorThread::ArgumentText(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) {
        if (!text.empty()) text += ' ';
        text += '"' + DriveForm(file) + '"';
    }
    return text;
}

bool EditorThread::OpenFiles(const std::vector<std::string>& files, bool readOnly) {
    if (!editor_ || !editor_->StartEditor || !blocks_) return false;
    if (!running_) {
        // The editor's close-down ended the last thread: a new one.
        if (tid_) {
            TID wait = tid_;
            DosWaitThread(&wait, DCWW_WAIT);
            tid_ = 0;
        }
        if (!Start(*blocks_)) return false;
    }
    auto* request = new StartRequest{editor_, editor_->folder, DriveForm(iniDir_),
                                    ArgumentText(files) + (readOnly ? " /R" : "")};
    if (!WinPostMsg(hwnd_.load(), kWmStartEditor, MPFROMP(request), MPVOID)) {
        delete request;
        return false;
    }
    return true;
}
