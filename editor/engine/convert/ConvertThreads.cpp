// The conversion threads and their starts. A start raises the edit
// window's busy flag before the thread runs; the thread clears it last.
#include "editor/engine/BusyState.h"
#include "editor/engine/convert/Conversions.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"

namespace qp {
namespace {

// The threads carry window numbers rather than a pointer and look the cursor up when they need it.
// A main window that is not there or an edit window number out of range gives null, which the
// callers test.
EditCursor* CursorAt(LONG mWnd, LONG eWnd) {
    MainWindow* main = MainOfSlot(mWnd);
    return main && eWnd >= 0 && eWnd < kEditWindowsPerMain ? main->EditCursors[eWnd] : nullptr;
}

// An installed notice replaces the message altogether. Otherwise WinSendMsg waits until the frame
// has handled it, so the window still counts as busy during that time.
void Display(LONG mWnd, LONG eWnd) {
    if (ConvertThreadNotices().display) {
        ConvertThreadNotices().display(mWnd, eWnd);
        return;
    }
    MainWindow* main = MainOfSlot(mWnd);
    EditWindow* wnd = main && eWnd >= 0 && eWnd < kEditWindowsPerMain ? main->EditWnds[eWnd] : nullptr;
    if (wnd && wnd->hWndFrame) WinSendMsg(wnd->hWndFrame, WM_USER + 800, 0, 0);
}

// The flag goes up before the worker exists: raised afterwards, it could overwrite the clearing by
// a quick thread and leave the window busy for good. Callers have tested IsWindowBusy, so a failed
// start can simply set it to 0.
BOOL Start(EditCursor* cur, std::function<void()> body, ULONG stack) {
    cur->Busy = 1;
    if (!StartWorker(std::move(body), stack)) {
        cur->Busy = 0;
        return 0;
    }
    return 1;
}

void Finished(LONG mWnd, LONG eWnd) {
    if (EditCursor* cur = CursorAt(mWnd, eWnd)) cur->Busy = 0;
}

// ConvertBlockWhitespace puts the flag back to the 1 it found, so the window stays busy through
// Display. Finished stands outside the block, after the queue object is destroyed, and runs even
// when no cursor was found.
void WhitespaceThread(LONG mWnd, LONG eWnd, BOOL toTabs) {
    if (EditCursor* cur = CursorAt(mWnd, eWnd)) {
        WorkerQueue queue(50);
        SetWorkerPriority(-5);
        ConvertBlockWhitespace(cur, toTabs);
        Display(mWnd, eWnd);
    }
    Finished(mWnd, eWnd);
}

} // namespace

ConvertNotices& ConvertThreadNotices() {
    static ConvertNotices notices;
    return notices;
}

TranslateRequest& TranslateRequestRecord() {
    static TranslateRequest request;
    return request;
}

void BlockSpaceFixThread(LONG mWnd, LONG eWnd) { WhitespaceThread(mWnd, eWnd, 0); }
void BlockTabFixThread(LONG mWnd, LONG eWnd) { WhitespaceThread(mWnd, eWnd, 1); }

BOOL StartBlockWhitespaceThread(EditCursor* cur, BOOL toTabs) {
    if (!cur || !BufferOf(cur) || !HasBlock(cur) || IsWindowBusy(cur)) return 0;
    LONG mWnd = cur->mWnd, eWnd = cur->eWnd;
    return Start(cur, [mWnd, eWnd, toTabs] { toTabs ? BlockTabFixThread(mWnd, eWnd) : BlockSpaceFixThread(mWnd, eWnd); },
                 16384);
}

void ConvertLineEndsThread(LONG mWnd, LONG eWnd) {
    if (EditCursor* cur = CursorAt(mWnd, eWnd)) {
        WorkerQueue queue(50);
        SetWorkerPriority(-5);
        // The thread is handed no mode; StartConvertLineEndsThread stored it in the settings
        // before the start. The copy here keeps the conversion and the two buffer flags below on
        // the same mode.
        LONG mode = Settings().LineEndMode;
        ConvertLineEnds(cur, mode);
        if (EditBuffer* buf = BufferOf(cur)) {
            buf->LineEndIsCRLF = mode == 1 ? 1 : 0;
            buf->LineEndIsLF = mode == 2 ? 1 : 0;
        }
    }
    Finished(mWnd, eWnd);
}

BOOL StartConvertLineEndsThread(EditCursor* cur, LONG mode) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || cur->Hexedit || !buf->IsText || (mode != 1 && mode != 2) || IsWindowBusy(cur)) return 0;
    Settings().LineEndMode = static_cast<BYTE>(mode);
    LONG mWnd = cur->mWnd, eWnd = cur->eWnd;
    return Start(cur, [mWnd, eWnd] { ConvertLineEndsThread(mWnd, eWnd); }, 16384);
}

void TranslateCodepageThread(TranslateRequest request) {
    EditCursor* cur = CursorAt(request.mainWindow, request.editWindow);
    if (cur) {
        WorkerQueue queue(50);
        SetWorkerPriority(-31);
        if (request.sourceCodePage == request.targetCodePage)
            Windows().StatusMessage(MainOfSlot(request.mainWindow), "Source CP same as target CP, nothing to do...", 0, 1, 1, 1);
        else
            TranslateCodepage(cur, request.sourceCodePage, request.targetCodePage);
    }
    Finished(request.mainWindow, request.editWindow);
}

BOOL StartTranslateCodepageThread(const TranslateRequest& request) {
    EditCursor* cur = CursorAt(request.mainWindow, request.editWindow);
    if (!cur || !BufferOf(cur) || IsWindowBusy(cur)) return 0;
    // The lambda holds a copy of the request, so a later dialog that refills the shared record
    // does not change a running translation.
    return Start(cur, [request] { TranslateCodepageThread(request); }, 32768);
}

BOOL TranslateCodepageCommand(EditCursor* cur) {
    // Tested before the dialog so that no choice is asked for in vain;
    // StartTranslateCodepageThread tests again, because the window may have become busy while the
    // dialog was open.
    if (!cur || !BufferOf(cur) || IsWindowBusy(cur)) return 0;
    TranslateChoice choice;
    if (!Questions().TranslateDialog(cur->mWnd, cur->eWnd, &choice)) return 0;
    TranslateRequest& request = TranslateRequestRecord();
    // The edit window comes first in the record, the reverse of the (mWnd, eWnd) order of the
    // functions here; as the fields are all int32, a swap would compile unnoticed.
    request = {static_cast<int32_t>(cur->eWnd), static_cast<int32_t>(cur->mWnd), static_cast<int32_t>(choice.source),
               static_cast<int32_t>(choice.target)};
    return StartTranslateCodepageThread(request);
}

} // namespace qp
