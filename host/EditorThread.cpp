// The editor's thread of the program.
#include "EditorThread.h"
#include "os2/doscalls.h"
#include "os2/pmwin.h"
#include <cstring>

void APIENTRY EditorThread::Main(ULONG_PTR self) {
    auto* et = reinterpret_cast<EditorThread*>(self);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND hwnd = WinCreateWindow(HWND_OBJECT, "TarnwellObject", "ObjEditor", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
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
    DosPostEventSem(et->ready_);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    app->tidObjEditor = 0;
    et->blocks_->wnd->hwndObjEditor = 0;
    for (ULONG i = 2; i < 40; ++i)
        if (app->aThreads[i].tid == tid) std::memset(static_cast<void*>(&app->aThreads[i]), 0, sizeof(ThreadEntry));
    WinDestroyWindow(hwnd);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

bool EditorThread::Start(HostBlocks& blocks) {
    blocks_ = &blocks;
    if (DosCreateEventSem(nullptr, &ready_, 0, FALSE) != NO_ERROR) return false;
    if (DosCreateThread(&tid_, Main, reinterpret_cast<ULONG_PTR>(this), 0, 512 * 1024) != NO_ERROR) return false;
    return DosWaitEventSem(ready_, 15000) == NO_ERROR;
}

void EditorThread::Stop() {
    if (!tid_) return;
    if (HWND hwnd = hwnd_.load()) WinPostMsg(hwnd, WM_QUIT, 0, 0);
    TID wait = tid_;
    DosWaitThread(&wait, DCWW_WAIT);
    tid_ = 0;
    DosCloseEventSem(ready_);
}
