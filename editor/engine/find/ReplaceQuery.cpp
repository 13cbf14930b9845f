#include "editor/engine/find/ReplaceQuery.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/SearchMessages.h"
#include "editor/engine/WindowServices.h"
#include "os2.h"
#include "editor/records/FindSettings.h"

namespace qp {
namespace {

// The question that waits: its semaphore (0 while none waits) and whether
// it has its answer. The lock keeps an answer from posting a semaphore the
// thread has closed, or one that a later question reuses.
struct Question {
    std::mutex lock;
    HEV sem = 0;
    bool answered = false;
};

Question& TheQuestion() {
    static Question q;
    return q;
}

// A slice of the wait: a stop request set without a post (a window writing
// SearchAbort directly) is seen within it.
constexpr ULONG kWaitSlice = 200;

// Cancel and the close command: the answer, then the dialog goes.
MRESULT CancelQuery(HWND hwnd) {
    AnswerQuery(kQueryCancel);
    HWND self = hwnd;
    Finds().ReplaceQueryWnd.compare_exchange_strong(self, 0);
    WinDestroyWindow(hwnd);
    return 0;
}

MRESULT OnInitDlg(HWND hwnd) {
    Finds().ReplaceQueryWnd = hwnd;
    return 0;
}

MRESULT OnCommand(HWND hwnd, USHORT id) {
    switch (id) {
    case kQueryReplaceButton:
        std::atomic_ref<int32_t>(FindOptions().ReplaceAll).store(0);
        AnswerQuery(kQueryReplace);
        return 0;
    case kQuerySkipButton: AnswerQuery(kQuerySkip); return 0;
    case kQueryReplaceAllButton: AnswerQuery(kQueryReplaceAll); return 0;
    case kQueryCancelButton: return CancelQuery(hwnd);
    default: return 0;
    }
}

MRESULT OnMove(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    FindState& f = Finds();
    if (MainWindow* main = MainWindowAt(f.TargetMain))
        if (EditWindowAt(main, f.TargetEdit))
            if (TextView* view = main->TextViews[f.TargetEdit.load()])
                Windows().RepaintEditWindow(view, f.TargetEdit, 0);
    return WinDefDlgProc(hwnd, WM_MOVE, mp1, mp2);
}

MRESULT OnDestroy(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // A query destroyed with its window while a question waits answers it,
    // so that the replace thread never waits for nobody.
    HWND self = hwnd;
    Finds().ReplaceQueryWnd.compare_exchange_strong(self, 0);
    AnswerQuery(kQueryCancel);
    return WinDefDlgProc(hwnd, WM_DESTROY, mp1, mp2);
}

} // namespace

QueryQuestion::QueryQuestion() {
    HEV sem = 0;
    if (DosCreateEventSem(nullptr, &sem, 0, FALSE) != NO_ERROR) return;
    Question& q = TheQuestion();
    std::lock_guard guard(q.lock);
    q.sem = sem;
    q.answered = false;
    Finds().QueryAnswer = 0;
    open_ = true;
}

QueryQuestion::~QueryQuestion() {
    if (!open_) return;
    Question& q = TheQuestion();
    HEV sem;
    {
        std::lock_guard guard(q.lock);
        sem = q.sem;
        q.sem = 0;
    }
    DosCloseEventSem(sem);
}

LONG QueryQuestion::Wait() {
    if (!open_) return kQueryCancel;
    Question& q = TheQuestion();
    for (;;) {
        HEV sem;
        {
            std::lock_guard guard(q.lock);
            if (q.answered) return Finds().QueryAnswer;
            sem = q.sem;
        }
        if (Finds().SearchAbort) return kQueryCancel;
        DosWaitEventSem(sem, kWaitSlice);
    }
}

bool AnswerQuery(LONG answer) {
    Question& q = TheQuestion();
    std::lock_guard guard(q.lock);
    if (!q.sem || q.answered) return false;
    Finds().QueryAnswer = answer;
    q.answered = true;
    DosPostEventSem(q.sem);
    return true;
}

void RequestSearchAbort() {
    Finds().SearchAbort = 1;
    Question& q = TheQuestion();
    std::lock_guard guard(q.lock);
    if (q.sem) DosPostEventSem(q.sem);
}

LONG AskReplaceQuestion(HWND editClient, const std::string& replacement) {
    QueryQuestion question;
    if (!question.Open() || !editClient) return kQueryCancel;
    // The title goes with the request, so that the query shows with it.
    const std::string title = "Replace with '" + replacement.substr(0, kHistoryTextMax) + "'";
    WinSendMsg(editClient, kReplaceQuery, MPFROMP(title.c_str()), MPVOID);
    HWND query = Finds().ReplaceQueryWnd;
    if (!query || !WinIsWindow(0, query)) return kQueryCancel;
    return question.Wait();
}

MRESULT EXPENTRY ReplaceQueryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return OnInitDlg(hwnd);
    case WM_COMMAND: return OnCommand(hwnd, SHORT1FROMMP(mp1));
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_CLOSE) return CancelQuery(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE: return CancelQuery(hwnd);
    case WM_MOVE: return OnMove(hwnd, mp1, mp2);
    case WM_DESTROY: return OnDestroy(hwnd, mp1, mp2);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

POINTL NearCursorPlace(LONG width, LONG height, LONG cx, LONG cy, LONG y0, LONG cellHeight, LONG row,
                       LONG screenHeight) {
    const LONG top = cy - row * cellHeight;   // top edge of the cursor's row
    POINTL at{cx / 2 - width / 2, top - cellHeight - 1 - height};
    if (at.x < 0) at.x = 0;
    if (at.y < y0) at.y = top + 1;
    if (at.x + width > cx) at.x = cx - width - 1;
    if (at.y + height > screenHeight) at.y = screenHeight - height - 1;
    return at;
}

void PlaceDialogNearCursor(EditCursor* cur, HWND dialog, LONG mWnd, LONG eWnd) {
    MainWindow* main = MainWindowAt(mWnd);
    EditWindow* wnd = EditWindowAt(main, eWnd);
    TextView* view = main ? main->TextViews[std::clamp<LONG>(eWnd, 0, kEditWindowsPerMain - 1)] : nullptr;
    if (!cur || !wnd || !view || !dialog) return;
    SWP d{}, w{};
    WinQueryWindowPos(dialog, &d);
    // The query is a child of the edit client, whose rows it measures.
    WinQueryWindowPos(wnd->hWndClient ? wnd->hWndClient : wnd->hWndFrame, &w);
    LONG row = cur->CursorLine - cur->TopLine;
    if (cur->Hexedit) {
        HexView* hex = main->HexViews[eWnd];
        row = cur->CursorOffset / 16 - (hex ? hex->TopOffset / 16 : 0);
    }
    const POINTL at = NearCursorPlace(d.cx, d.cy, w.cx, w.cy, w.y, view->CellCy, row,
                                      WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    WinSetWindowPos(dialog, 0, at.x, at.y, 0, 0, SWP_MOVE);
}

} // namespace qp
