// The Collector: opening it for a source window, placing it below the
// source, filling it from a thread of its own, adding to it on the
// caller's thread, and moving the focus between it and its source.
#include "editor/windows/Collector.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/LineMarks.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/Painting.h"
#include "editor/windows/StartWindows.h"
#include "editor/windows/StatusLine.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"

using quillpad::Editor;
using quillpad::Ini;
using quillpad::Settings;

namespace {

constexpr USHORT kStatusWrapButton = 1258;
constexpr ULONG kFillStack = 32768;
constexpr LONG kFillQueue = 50;

// Asks a running fill to end; written by the editor's thread, read by the
// fill thread between two lines.
std::atomic<bool> stopFill{false};

// Formats a status text with one or two numbers. Both are cast to int because the formats use %d,
// and a format with a single %d simply ignores b. Text beyond 127 characters is cut off.
std::string Printf(const char* format, LONG a, LONG b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, int(a), int(b));
    return text;
}

MainWindow* Collector() { return MainWindowAt(kCollectorSlot); }

bool EditorSlot(LONG slot) { return slot >= 0 && slot < kEditorSlots; }

// The buffer index that edit window e of m shows, kNoIndex for none.
LONG BufferShown(MainWindow* m, LONG e) {
    // A window whose buffer index leads to no buffer counts as showing none, so callers may use
    // the returned index on m's buffer table without a further check.
    EditWindow* w = EditWindowAt(m, e);
    return w && BufferAt(m, w->EBuf) ? w->EBuf : kNoIndex;
}

// The short pause of the editor, on its pause semaphore (never posted).
void Pause(ULONG ms) {
    // Since nothing posts the semaphore, the wait ends by its timeout and acts as a sleep of ms
    // milliseconds.
    if (HEV pause = Editor().hevPause) DosWaitEventSem(pause, ms);
    else DosSleep(ms);
}

void Focus(EditWindow* w) {
    // The focus is set only when it would change, which spares the windows a needless round of
    // focus messages.
    if (w && w->hWndClient && WinQueryFocus(HWND_DESKTOP) != w->hWndClient) WinSetFocus(HWND_DESKTOP, w->hWndClient);
}

// A Collector edit window and buffer for each edit window of m that the
// Collector lacks; each mirrors the source's buffer index and file name.
void AddMissingCollectorWindows(MainWindow* m) {
    // Counts the edit windows met so far, so the scan can stop once all EWndCount of them were
    // seen. The table may have gaps: with windows at 0 and 3 the loop ends after index 3.
    LONG seen = 0;
    for (LONG i = 0; i < kEditWindowsPerMain && seen < m->EWndCount; ++i) {
        const LONG b = BufferShown(m, i);
        if (!EditWindowAt(m, i)) continue;
        ++seen;
        if (b == kNoIndex || EditWindowAt(Collector(), i)) continue;
        // The same indices i and b are used in the Collector as in the source. The fill and add
        // functions find the target by these indices alone, so they must not be renumbered.
        StartBuffer(kCollectorSlot, i, b, m->EditBuffers[b]->FileName, 1, 1, 0);
    }
}

// The lines a source's block covers, begin <= end; 0 and 0 without a block.
void BlockLines(const EditCursor* cur, LONG* begin, LONG* end) {
    *begin = *end = 0;
    if (!HasBlock(cur)) return;
    *begin = std::min(cur->BlockBegin.line, cur->BlockEnd.line);
    *end = std::max(cur->BlockBegin.line, cur->BlockEnd.line);
}

// The copy shared by the fill thread and AddToCollector: from line 1 the
// block's lines (once, at the block's first line) and every marked line,
// in line order. Returns the lines added; *firstMarked the first marked
// line copied (0 none).
struct CopyRun {
    // Everything one copy run needs, gathered by the caller. The pointers are borrowed, so the
    // source and Collector windows and buffers must outlive the run; StopCollectorFillFor exists
    // to hold back a close until then.
    MainWindow* collector;
    EditCursor* source;
    EditBuffer* sourceBuf;
    EditCursor* target;
    EditBuffer* targetBuf;
    LONG eWnd, eBuf;
    LONG expected;          // the count the hint measures against
    bool pauseEachLine;     // AddToCollector waits 1 ms after each addition
    bool repaintStatus;
    const std::atomic<bool>* stop;  // a closing window ends the copy
};

// Walks the source lines once, appending to the Collector as it goes. It moves the source cursor
// to each marked line it copies, so callers bring the source view back afterwards with ShowLine.
LONG CopyLines(const CopyRun& r, LONG* firstMarked) {
    LONG blockBegin = 0, blockEnd = 0;
    BlockLines(r.source, &blockBegin, &blockEnd);
    const LONG last = std::max(blockEnd, r.source->LastMarked);
    LONG n = r.targetBuf->Lines - 1;  // the last Collector line that holds a copy
    LONG total = 0;
    *firstMarked = 0;
    TextView* view = r.collector->TextViews[r.eWnd];
    for (LONG i = 1; i - 1 < last && i - 1 < r.sourceBuf->Lines;) {
        // The stop request is seen only here, between two steps, so a block that has been started
        // is copied in one go before the run ends.
        if (*r.stop) break;
        LONG added = 0;
        if (i == blockBegin && HasBlock(r.source)) {
            LONG next = n + 1;
            LONG line = i;
            if (!CopyBlockLinesToCollector(r.source, r.eWnd, r.eBuf, &line, &next)) break;
            // next starts as the first free Collector line and comes back as the free line after
            // the block. From n = 4, next goes in as 5; if it returns as 8, three lines were added
            // and n becomes 7.
            added = next - (n + 1);
            n = next - 1;
            // Going on from line keeps marked lines inside the copied block from being added
            // twice. The i + 1 guarantees progress even if line was not moved.
            i = std::max(line, i + 1);
        } else {
            if (IsLineMarked(r.sourceBuf, i)) {
                ++n;
                if (!*firstMarked) *firstMarked = i;
                // The cursor has to stand on the line first, because the copy call receives only
                // the cursor and no line number.
                GoToLine(r.source, i, 0);
                if (!CopyLineToCollector(r.source, r.eWnd)) break;
                // Ties Collector line n to source line i, so n must have been advanced before this
                // call.
                SetCollectorSourceLine(r.targetBuf, n, i);
                added = 1;
            }
            ++i;
        }
        if (added) {
            if (view && (r.repaintStatus || n < view->Rows + 2)) RepaintEditWindow(view, r.eWnd, r.repaintStatus);
            total += added;
            StatusHint(r.collector, Printf("Inserting %d of %d lines selected...", total, r.expected), 0);
            if (r.pauseEachLine) Pause(1);
        }
        // Gives other threads a turn during long scans in which few or no lines are copied.
        if (i % 1000 == 0) Pause(1);
    }
    return total;
}

}  // namespace

// Creates the Collector window with its buffers but copies no lines; that is left to
// StartCollectorFill or AddToCollector. An existing Collector is left as it is and counts as
// success.
BOOL OpenCollector(MainWindow* m, LONG e) {
    Main* main = MainObject();
    if (!m || !main) return FALSE;
    const LONG b = BufferShown(m, e);
    if (Collector()) return TRUE;
    // The active editor slot follows the source window, but only when both are editor slots; a
    // call for a special window leaves it alone.
    if (EditorSlot(main->AMwnd) && EditorSlot(m->MainWnd)) main->AMwnd = m->MainWnd;
    if (MainWindowAt(kClipboardSlot) && main->AMwnd >= 0) Focus(EditWindowAt(MainWindowAt(main->AMwnd), e));
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 1, 0);
    const LONG newWnd = main->NewWnd;
    // The flag is set just for the creation and put back below, also when CreateMain fails. An
    // early return between the two points would leave it changed, as well as the raised thread
    // priority.
    main->NewWnd = 1;
    if (CreateMain(main, kCollectorSlot) == kCollectorSlot) {
        main->CollectorSource = m->MainWnd;
        MainWindow* c = Collector();
        // In multi mode the Collector gets a window for every edit window of m that shows a
        // buffer; otherwise only the one for e.
        if (c && c->MultiMode) AddMissingCollectorWindows(m);
        else if (c && b != kNoIndex) StartBuffer(kCollectorSlot, e, b, m->EditBuffers[b]->FileName, 1, 1, 0);
    }
    main->NewWnd = newWnd;
    DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, -1, 0);
    MainWindow* c = Collector();
    // The Collector is looked up again, since creation may have failed or b may have no buffer in
    // it. Starting is cleared only after all three checks pass.
    EditBuffer* buf = BufferAt(c, b);
    if (!c || !buf || !c->hWndFrame) return FALSE;
    c->Starting = 0;
    buf->ReadOnly = 1;
    if (c->StatusWnd && c->StatusWnd->hWndFrame)
        WinEnableWindow(WinWindowFromID(c->StatusWnd->hWndFrame, kStatusWrapButton), FALSE);
    return TRUE;
}

BOOL PlaceCollector(MainWindow* c, LONG sourceSlot, LONG e) {
    if (!c || !c->hWndFrame) return FALSE;
    MainWindow* source = MainWindowAt(sourceSlot);
    SWP p{};
    if (source && source->hWndFrame) WinQueryWindowPos(source->hWndFrame, &p);
    else WinQueryWindowPos(c->hWndFrame, &p);
    const quillpad::PositionRecord& saved = Ini().collectorPos;
    // A kept size is used only when it fits the screen; a record never
    // saved (no size) is no size to keep.
    const bool keepSize = Settings().SaveCollectorSize && saved.cx > 0 && saved.cy > 0 && c->cxScreen >= saved.cx &&
                          c->cyScreen >= saved.cy;
    LONG cx, cy;
    if (keepSize) {
        cx = saved.cx;
        cy = saved.cy + 2;
    } else {
        TextView* view = EditWindowAt(c, e) ? c->TextViews[e] : nullptr;
        // Without a view that knows its cell height, the configured character height is used, but
        // at least 1 so that the text area keeps some height.
        const LONG cell = view && view->CellCy > 0 ? view->CellCy : std::max(Settings().CharHeight, 1);
        cx = p.cx;
        // The height is the frame parts plus the text lines: with cells of 16 pixels and 10 lines,
        // the text takes 160. The clamp holds a setting from the INI file to 1 to 200 lines.
        cy = c->cyHScroll + 2 * c->cySizeBorder + c->cyTitleBar + c->StatusHeight +
             cell * std::clamp(Settings().CollectorLines, 1, 200) + 2;
    }
    LONG x, y;
    // The size tells whether a record was ever saved, because x and y of 0 are a valid place.
    if (Settings().SaveCollectorPos && (saved.cx != 0 || saved.cy != 0)) {
        x = saved.x;
        y = saved.y;
    } else {
        x = p.x;
        // Screen y counts from the bottom up. With p.y 300, title bar 20, border 4 and cy 200, y
        // is 124 and the top edge lies at 324, so the upper 24 pixels sit behind the source's
        // lower edge.
        y = p.y + c->cyTitleBar + c->cySizeBorder - cy;
    }
    if (y < 0) y = 0;
    if (y >= c->cyScreen) y = c->cyScreen - c->cyTitleBar;
    // The right edge is checked before the left. A frame of 1100 on a screen of 1024 first gets x
    // = -76 and then 0, so its left side stays visible.
    if (x + cx >= c->cxScreen) x = c->cxScreen - cx;
    if (x < 0) x = 0;
    c->EWnd = e;
    const HWND behind = source && source->hWndFrame ? source->hWndFrame : HWND_TOP;
    return WinSetWindowPos(c->hWndFrame, behind, x, y, cx, cy, SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW);
}

BOOL StartCollectorFill(MainWindow* m, LONG e) {
    MainWindow* c = Collector();
    const LONG b = BufferShown(m, e);
    if (!m || !c || b == kNoIndex || !BufferAt(c, b) || !EditWindowAt(c, e)) return FALSE;
    // One fill at a time: a second one would write the same buffer.
    LONG idle = 0;
    // The flag is claimed here and not in the thread, so that a stop requested right after the
    // start already finds a fill to wait for.
    if (!c->CollectorBusy.compare_exchange_strong(idle, 1)) return FALSE;
    // Cleared only once the claim succeeded; clearing it earlier could cancel a stop meant for a
    // fill still running.
    stopFill = false;
    // StopCollectorFillFor compares against this slot, so it must be set before the thread runs.
    if (Main* main = MainObject()) main->CollectorSource = m->MainWnd;
    const LONG slot = m->MainWnd;
    // The thread gets indices, not pointers, and looks the windows up itself when it begins.
    if (!qp::StartWorker([slot, e, b] { CollectorFillThread(slot, e, b); }, kFillStack)) {
        c->CollectorBusy = 0;
        return FALSE;
    }
    return TRUE;
}

void CollectorFillThread(LONG s, LONG e, LONG b) {
    qp::WorkerQueue queue(kFillQueue);
    MainWindow* source = MainWindowAt(s);
    MainWindow* c = Collector();
    EditCursor* srcCur = EditWindowAt(source, e) ? source->EditCursors[e] : nullptr;
    EditBuffer* srcBuf = BufferAt(source, b);
    EditCursor* target = EditWindowAt(c, e) ? c->EditCursors[e] : nullptr;
    EditBuffer* targetBuf = BufferAt(c, b);
    if (!srcCur || !srcBuf || !target || !targetBuf) {
        // Gives back the claim made by StartCollectorFill; otherwise later fills would be refused
        // and a close would wait its full time.
        if (c) c->CollectorBusy = 0;
        return;
    }
    c->CollectorBusy = 1;
    targetBuf->ReadOnly = 1;
    WinSetWindowPos(c->hWndFrame, source->hWndFrame, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
    DosSleep(10);
    LONG blockBegin = 0, blockEnd = 0;
    BlockLines(srcCur, &blockBegin, &blockEnd);
    // With nothing selected, or no room in the line map, the copy is skipped, but the window is
    // still raised and the busy flag still cleared.
    if ((srcCur->MarkedCount > 0 || HasBlock(srcCur)) &&
        ReserveCollectorLines(targetBuf, targetBuf->Lines, srcCur->MarkedCount + blockEnd - blockBegin)) {
        qp::SetWorkerPriority(-31);
        StatusMessage(c, "Filling collector...", 0, 1, 1, 0);
        CursorToDocEnd(target);
        const CopyRun run{c, srcCur, srcBuf, target, targetBuf, e, b, srcCur->MarkedCount, false, false, &stopFill};
        LONG firstMarked = 0;
        const LONG total = CopyLines(run, &firstMarked);
        target->BlockBegin = target->BlockEnd;
        // The copy moved the source cursor down through the marked lines; this shows the first of
        // them again.
        if (firstMarked) ShowLine(srcCur, firstMarked, 1);
        if (srcCur->MarkedCount > 0) SaveLineMarks(srcBuf);
        // Clears the Collector buffer's own marks, four bytes for each entry; the source's marks
        // are untouched.
        if (targetBuf->LineMarks) std::memset(targetBuf->LineMarks.get(), 0, size_t(MarkEntries(targetBuf)) * 4);
        GoToLine(target, 1, 0);
        MarkLineAndRepaint(target, b);
        StatusMessage(c, Printf("Inserted %d lines.", total), 0, 1, 1, 0);
    }
    if (EditWindow* w = EditWindowAt(c, e); w && w->hWndFrame)
        WinSetWindowPos(w->hWndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
    // The last touch of the Collector: a close waits for this.
    c->CollectorBusy = 0;
}

void StopCollectorFill() {
    MainWindow* c = Collector();
    if (!c || !c->CollectorBusy) return;
    stopFill = true;
    // The thread may be waiting for this thread to answer a message.
    for (int waited = 0; c->CollectorBusy && waited < 10000; waited += 5) {
        QMSG q{};
        // Peeking lets messages sent by the fill thread be answered, while PM_NOREMOVE leaves
        // posted messages queued for the normal loop.
        WinPeekMsg(MainObject() ? MainObject()->hab : 0, &q, 0, 0, 0, PM_NOREMOVE);
        Pause(5);
    }
}

void StopCollectorFillFor(const MainWindow* m) {
    MainWindow* c = Collector();
    if (!m || !c || !c->CollectorBusy) return;
    const Main* main = MainObject();
    if (m == c || (main && main->CollectorSource == m->MainWnd)) StopCollectorFill();
}

BOOL AddToCollector(MainWindow* m, LONG e) {
    MainWindow* c = Collector();
    const LONG b = BufferShown(m, e);
    EditCursor* srcCur = EditWindowAt(m, e) ? m->EditCursors[e] : nullptr;
    EditBuffer* srcBuf = BufferAt(m, b);
    EditCursor* target = EditWindowAt(c, e) ? c->EditCursors[e] : nullptr;
    EditBuffer* targetBuf = BufferAt(c, b);
    if (!c || !srcCur || !srcBuf || !target || !targetBuf) return FALSE;
    // Having nothing to add is not a failure.
    if (srcCur->MarkedCount <= 0 && !HasBlock(srcCur)) return TRUE;
    LONG blockBegin = 0, blockEnd = 0;
    BlockLines(srcCur, &blockBegin, &blockEnd);
    const LONG expected = srcCur->MarkedCount + blockEnd - blockBegin;
    if (!ReserveCollectorLines(targetBuf, targetBuf->Lines, expected)) return FALSE;
    const Main* main = MainObject();
    MainWindow* collectorSource = main ? MainWindowAt(main->CollectorSource) : nullptr;
    if (collectorSource && collectorSource->hWndFrame)
        WinSetWindowPos(c->hWndFrame, collectorSource->hWndFrame, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
    StatusMessage(c, "Adding to collector...", 0, 1, 1, 0);
    CursorToDocEnd(target);
    const LONG firstAdded = targetBuf->Lines;
    // This copy runs on the caller's own thread and is not to be stopped, so it gets a flag that
    // stays false.
    static const std::atomic<bool> noStop{false};
    const CopyRun run{c, srcCur, srcBuf, target, targetBuf, e, b, expected, true, true, &noStop};
    LONG firstMarked = 0;
    const LONG total = CopyLines(run, &firstMarked);
    target->BlockBegin.offset = srcCur->BlockEnd.offset;
    if (TextView* v = m->TextViews[e]) RepaintEditWindow(v, e, 1);
    if (firstMarked) ShowLine(srcCur, firstMarked, 1);
    if (srcCur->MarkedCount > 0) SaveLineMarks(srcBuf);
    if (targetBuf->LineMarks) std::memset(targetBuf->LineMarks.get(), 0, size_t(MarkEntries(targetBuf)) * 4);
    GoToLine(target, firstAdded, 0);
    MarkLineAndRepaint(target, b);
    StatusMessage(c, Printf("Added %d line(s).", total), 0, 1, 1, 0);
    return TRUE;
}

BOOL AddLineToCollector(MainWindow* m, LONG e, LONG line) {
    MainWindow* c = Collector();
    const LONG b = BufferShown(m, e);
    EditCursor* srcCur = EditWindowAt(m, e) ? m->EditCursors[e] : nullptr;
    EditBuffer* srcBuf = BufferAt(m, b);
    EditCursor* target = EditWindowAt(c, e) ? c->EditCursors[e] : nullptr;
    EditBuffer* targetBuf = BufferAt(c, b);
    if (!c || !srcCur || !srcBuf || !target || !targetBuf || c->CollectorBusy) return FALSE;
    if (!ReserveCollectorLines(targetBuf, targetBuf->Lines, 1)) return FALSE;
    CursorToDocEnd(target);
    // Read before the copy, while the cursor still stands on the free last line that will receive
    // it.
    const LONG added = target->CursorLine;
    GoToLine(srcCur, line, 0);
    if (!CopyLineToCollector(srcCur, e)) return FALSE;
    // Only a marked line is remembered as a source; an unmarked one is stored as 0.
    SetCollectorSourceLine(targetBuf, added, IsLineMarked(srcBuf, line) ? line : 0);
    target->BlockBegin.offset = srcCur->BlockEnd.offset;
    if (EditWindow* w = EditWindowAt(c, e)) RedrawLines(w, added, added);
    return TRUE;
}

BOOL ShowCollector(MainWindow* m) {
    Main* main = MainObject();
    if (!m || !main) return FALSE;
    MainWindow* c = Collector();
    if (!c) {
        // From the Clipboard view the Collector serves the active editor window.
        if (!EditorSlot(m->MainWnd)) m = MainWindowAt(main->AMwnd);
        if (!m || !OpenCollector(m, m->EWnd)) return FALSE;
        MainWindow* active = MainWindowAt(main->AMwnd);
        EditCursor* cur = EditWindowAt(active, m->EWnd) ? active->EditCursors[m->EWnd] : nullptr;
        // Only marked lines start the fill here; a block alone opens an empty Collector.
        if (cur && cur->MarkedCount > 0) StartCollectorFill(m, m->EWnd);
        return TRUE;
    }
    if (!EditWindowAt(c, m->EWnd)) {
        AddMissingCollectorWindows(m);
        return TRUE;
    }
    EditWindow* mine = EditWindowAt(c, m->EWnd);
    // From an editor window the focus goes to the Collector. If the Collector's edit window
    // already has it, or the call came from a special window, control falls through and the focus
    // returns to the active editor window.
    if (EditorSlot(m->MainWnd) && WinQueryFocus(HWND_DESKTOP) != mine->hWndClient) {
        WinSetActiveWindow(HWND_DESKTOP, c->hWndFrame);
        Focus(mine);
        return TRUE;
    }
    MainWindow* active = MainWindowAt(main->AMwnd);
    if (EditWindow* back = EditWindowAt(active, m->EWnd)) {
        WinSetActiveWindow(HWND_DESKTOP, active->hWndFrame);
        Focus(back);
    }
    return TRUE;
}

void SaveCollectorPos(MainWindow* m) {
    MainWindow* c = Collector();
    if (!m || !c || !c->hWndFrame) return;
    SWP p{};
    // A minimized or maximized frame does not have its normal place, and an empty size would read
    // as never saved in PlaceCollector. In these cases the earlier record stays.
    if (!WinQueryWindowPos(c->hWndFrame, &p) || (p.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) || p.cx <= 0 || p.cy <= 0) return;
    m->CollectorPos = p;
    // The values follow the order of SWP, with cy before cx and y before x. Swapping a pair would
    // still compile but turn the saved place around.
    Ini().collectorPos = quillpad::PositionRecord{LONG(p.fl), p.cy, p.cx, p.y, p.x, p.hwndInsertBehind, p.hwnd, 0, 0};
}
