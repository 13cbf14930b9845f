// FormatAll and the paragraph breaks, each on a thread of its own. The
// command raises the cursor's busy flag before the thread starts, so that
// no command of the window thread changes the text meanwhile; the thread
// clears it as the very last thing it does.
#include <atomic>
#include "editor/engine/BusyState.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/format/ParagraphTools.h"
#include "editor/engine/format/Reflow.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/save/WorkerThread.h"

namespace qp {
namespace {

// Reads the flag atomically because another thread may set it while a worker loop runs. The loops
// test it once a round, so closing the window ends them between two paragraphs or lines.
bool Closing(MainWindow* main) { return std::atomic_ref<LONG>(main->Closing).load(std::memory_order_relaxed) != 0; }

void Status(MainWindow* main, const char* text, LONG time) { Windows().StatusMessage(main, text, 0, time, 1, 0); }

// The view draws nothing while the thread works and is repainted once at
// the end.
class DrawingPause {
public:
    // The exchange stops drawing and fetches the old state in one step. A view that was already
    // paused gives was_ false, and the destructor then neither turns drawing on nor repaints,
    // leaving that to whoever paused it first.
    explicit DrawingPause(TextView* view) : view_(view), was_(view && view->Drawing.exchange(0)) {}
    ~DrawingPause() {
        if (!view_ || !was_) return;
        view_->Drawing = 1;
        Windows().RepaintView(view_, 1);
    }
    DrawingPause(const DrawingPause&) = delete;
    DrawingPause& operator=(const DrawingPause&) = delete;

private:
    TextView* view_;
    bool was_;
};

// Starts one of the two bodies for a cursor that has a buffer, is not in hex edit and is not busy;
// otherwise returns 0 with nothing changed.
BOOL StartOn(EditCursor* cur, void (*body)(LONG, LONG)) {
    if (!cur || !BufferOf(cur) || cur->Hexedit || IsWindowBusy(cur)) return 0;
    // Raised before the start: a short run could otherwise clear the flag before it was set, and
    // the window would stay busy for good. A failed start takes it back, as no thread will.
    cur->Busy = 1;
    // The thread gets the window numbers rather than the pointer and looks the cursor up again
    // itself.
    LONG mWnd = cur->mWnd, eWnd = cur->eWnd;
    if (!StartWorker([mWnd, eWnd, body] { body(mWnd, eWnd); }, 32768)) {
        cur->Busy = 0;
        return 0;
    }
    return 1;
}

EditCursor* CursorAt(MainWindow* main, LONG eWnd) {
    return main && eWnd >= 0 && eWnd < kEditWindowsPerMain ? main->EditCursors[eWnd] : nullptr;
}

} // namespace

BOOL StartReflowThread(EditCursor* cur) { return StartOn(cur, ReflowThread); }

BOOL StartAddParagraphBreaksThread(EditCursor* cur) { return StartOn(cur, AddParagraphBreaksThread); }

void ReflowThread(LONG mWnd, LONG eWnd) {
    MainWindow* main = MainOfSlot(mWnd);
    EditCursor* cur = CursorAt(main, eWnd);
    EditBuffer* buf = BufferOf(cur);
    if (buf) {
        WorkerQueue queue(50);
        SetWorkerPriority(-31);
        {
            DrawingPause pause(ViewOf(cur));
            TrackedShift = 0;
            // Remembers where the cursor stood before the jump to the text start. At the end it
            // goes to this offset plus TrackedShift if the shift is not 0: 500 with a shift of -3
            // gives 497.
            TrackedOffset = cur->CursorOffset;
            LONG slot = SavePosition(cur, 10);
            // One group spans the whole run, which is why ReflowParagraph is called with inGroup
            // set.
            BeginUndoGroup(buf);
            GoToTextStart(cur, 0);
            if (!HasBlock(cur)) {
                Status(main, "Reflowing all paragraphs.", 1);
                LONG paragraphs = 0;
                while (cur->CursorLine < buf->Lines && !Closing(main)) {
                    LONG line = cur->CursorLine, offset = cur->CursorOffset;
                    // A full undo ring makes the text not undoable rather
                    // than stopping the reflow.
                    cur->Reflowing = 1;
                    LONG status = ReflowParagraph(cur, 0, 1);
                    // Cancelling ends the run but takes nothing back; paragraphs already reflowed
                    // stay so, and the group is still closed below.
                    if (status & kReflowCancelled) break;
                    if (++paragraphs % 100 == 0) Windows().UpdateStatusFields(main);
                    FindLineStart(cur);
                    cur->CursorOffset = cur->LineStart;
                    if (IsLineEnd(cur, cur->LineStart) && cur->CursorLine < buf->Lines) NextLine(cur);
                    // Guards against an endless loop: if the reflow moved the cursor forward
                    // neither in lines nor in offset, it is pushed on one line, and the run ends
                    // when there is none.
                    if (cur->CursorLine <= line && cur->CursorOffset <= offset && !NextLine(cur)) break;
                }
                cur->Reflowing = 0;
            } else {
                ReflowBlock(cur);
            }
            RestorePosition(cur, slot, 1);
            if (TrackedShift != 0) GoToOffset(cur, TrackedOffset + TrackedShift, 0, !cur->Hexedit);
            TrackedOffset = -1;
            EndUndoGroup(buf);
            Status(main, "Reflowed all paragraphs.", 0);
        }
    }
    // Stands outside the scopes above, so the repaint and the end of the worker queue come first.
    // It also runs when the cursor has no buffer.
    if (cur) cur->Busy = 0;
}

void AddParagraphBreaksThread(LONG mWnd, LONG eWnd) {
    MainWindow* main = MainOfSlot(mWnd);
    EditCursor* cur = CursorAt(main, eWnd);
    EditBuffer* buf = BufferOf(cur);
    if (buf) {
        WorkerQueue queue(50);
        SetWorkerPriority(-31);
        {
            DrawingPause pause(ViewOf(cur));
            TrackedShift = 0;
            LONG slot = SavePosition(cur, 10);
            BeginUndoGroup(buf);
            GoToTextStart(cur, 0);
            Status(main, "Adding paragraph breaks.", 1);
            while (cur->CursorLine < buf->Lines && !Closing(main)) {
                LONG previous = LineIndent(cur, -1), current = LineIndent(cur, 0), next = LineIndent(cur, 1);
                // Indents of 0, 4, 0 mark the middle line as the first of a paragraph; 0, 4, 4 do
                // not, nor does a line indented less than its neighbours.
                if (previous == next && current != next && next < current) {
                    FindLineStart(cur);
                    InsertLineEnd(cur, cur->LineStart, cur->CursorLine, 0);
                    // The new line end pushes the indented line down by one. This extra step makes
                    // up for it, so that the step below leaves that line instead of testing it
                    // again.
                    NextLine(cur);
                }
                if (!NextLine(cur)) break;
            }
            RestorePosition(cur, slot, 1);
            EndUndoGroup(buf);
            Status(main, "Added paragraph breaks.", 1);
        }
    }
    if (cur) cur->Busy = 0;
}

} // namespace qp
