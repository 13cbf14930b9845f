/*
 * Breaks lines too wide for the window by inserting lone LF bytes, and removes them again; real
 * line ends are CR LF, which is how the two are told apart. StartLineWrap checks the size limit,
 * resets the window's semaphore, raises Wrapping and starts LineWrapThread, which calls WrapLine
 * from the text start, line after line. StopLineWrap clears Wrapping and waits for the semaphore
 * that the thread posts as it ends. Flag and semaphore must therefore be set up before the thread
 * starts.
 */
#include "editor/engine/format/ViewWrap.h"
#include <algorithm>
#include <mutex>
#include "editor/engine/BusyState.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/LineScan.h"
#include "editor/records/Main.h"
#include "editor/engine/format/ParagraphTools.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"

namespace qp {
namespace {

// The wrap semaphore of a main window, reset while its wrap runs: the one
// the window made, or one of our own for a window without it.
HEV WrapSemaphore(LONG slot) {
    if (MainWindow* main = MainOfSlot(slot); main && main->hevWrap) return main->hevWrap;
    static std::mutex mutex;
    static HEV sems[kMainWindowSlots] = {};
    if (slot < 0 || slot >= kMainWindowSlots) return 0;
    // Without the lock, two threads asking at once could each create a semaphore for the same slot
    // and wait on different ones.
    std::lock_guard lock(mutex);
    // Created in the posted state, so a wait before the first wrap returns at once. If creation
    // fails the handle stays 0, which the callers test for.
    if (!sems[slot]) DosCreateEventSem(nullptr, &sems[slot], 0, TRUE);
    return sems[slot];
}

void WrapField(MainWindow* main, bool enable, bool highlight) {
    if (WrapThreadNotices().wrapField) WrapThreadNotices().wrapField(main, enable, highlight);
}

// At least 1, because WrapLine takes a remainder by it.
LONG TabSize() { return std::max<LONG>(1, Settings().TabSize); }

} // namespace

WrapNotices& WrapThreadNotices() {
    static WrapNotices notices;
    return notices;
}

BOOL WrapLine(EditCursor* cur, LONG) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    // With a wrap column of 80 in a window of 60 columns the pieces are at most 59 wide.
    const LONG width = std::max<LONG>(1, std::min(buf->WrapColumn, ColumnsOf(cur) - 1));
    FindLineStart(cur);
    const LONG line = cur->CursorLine;
    // The column counts from 1 and belongs to the byte at p. Since breaks counts the soft breaks
    // put in so far, line + breaks is the line number of the current piece.
    LONG piece = cur->LineStart, p = piece, column = 1, breaks = 0;
    cur->CursorOffset = piece;
    bool ended = false;
    while (p < buf->TextLen) {
        BYTE c = BufferCharAt(buf, p);
        if (c == '\r' && BufferCharAt(buf, p + 1) == '\n') {
            p += 2;
            ended = true;
            break;
        }
        if (c == '\n') {
            // An old soft break: the line is wrapped afresh.
            DeleteText(cur, p, 1, line + breaks, 0);
            // p stays put, as the deletion has moved the next byte to it.
            continue;
        }
        // A tab reaches to the next stop: with a tab size of 8 at column 11 it takes 8 - 10 % 8 =
        // 6 columns, and the next byte stands at 17.
        LONG w = c == '\t' ? TabSize() - (column - 1) % TabSize() : 1;
        // The test p > piece lets each piece hold at least one byte. A tab wider than the whole
        // width would otherwise be broken off again and again without progress.
        if (column - 1 + w > width && p > piece) {
            // Break behind the last blank of the piece, or inside a word
            // that fills it.
            LONG q = p;
            // For "hello world" at width 8 the scan stops at the "r", finds the blank at 5 and
            // breaks at 6, giving "hello " and "world".
            for (LONG b = p - 1; b > piece; --b) {
                if (IsBlankOrTab(BufferCharAt(buf, b))) {
                    q = b + 1;
                    break;
                }
            }
            // A failed insertion leaves ended false, so the function returns 0 and the thread's
            // loop stops too.
            if (!InsertText(cur, q, "\n", 1, line + breaks, kNoUndo)) break;
            ++breaks;
            // Goes back to the start of the new piece, so the part of the word carried over is
            // measured again from column 1.
            piece = p = q + 1;
            column = 1;
            continue;
        }
        column += w;
        ++p;
    }
    cur->CursorOffset = cur->LineStart = p;
    cur->CursorLine = std::min(buf->Lines, line + breaks + (ended ? 1 : 0));
    cur->CursorColumn = 1;
    return ended && p < buf->TextLen;
}

void UnwrapLines(EditCursor* cur, LONG lines) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return;
    LONG slot = SavePosition(cur, 10);
    LONG p = 0;
    for (LONG j = 1; j < lines && j < buf->Lines && p < buf->TextLen; ++j) {
        while (p < buf->TextLen) {
            BYTE c = BufferCharAt(buf, p);
            // Only a CR stops the inner loop; each LF met before it is a soft break and is
            // deleted.
            if (c == '\r') break;
            if (c == '\n') DeleteText(cur, p, 1, j, 0);
            else ++p;
        }
        LONG next = ScanPastLineFeed(buf, p);
        if (next < 0) break;
        p = next;
    }
    RestorePosition(cur, slot, 1);
}

BOOL StartLineWrap(TextView* view, LONG eWnd) {
    if (!view || view->MainWnd < 0 || view->MainWnd >= kCollectorSlot) return 0;
    MainWindow* main = MainOfSlot(view->MainWnd);
    EditCursor* cur = main && eWnd >= 0 && eWnd < kEditWindowsPerMain ? main->EditCursors[eWnd] : nullptr;
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG width = std::max<LONG>(1, std::min(view->Cols, buf->WrapColumn));
    bool loadingWindows = MainObject() && MainObject()->LoadingWindows;
    // Whole-number division: at width 80 a text of up to 2621519 bytes passes.
    if (buf->TextLen / width <= kWrapLimit) {
        WrapField(main, true, buf->ViewWrap != 0);
        if (IsWindowBusy(cur)) return 0;
        HEV sem = WrapSemaphore(view->MainWnd);
        ULONG posts = 0;
        // Must precede the start, or a stop request could find the semaphore still posted from an
        // earlier wrap and return while this one runs.
        if (sem) DosResetEventSem(sem, &posts);
        buf->Wrapping = 1;
        LONG mWnd = view->MainWnd;
        if (!StartWorker([mWnd, eWnd] { LineWrapThread(mWnd, eWnd); }, 61440)) {
            buf->Wrapping = 0;
            // No thread will post it now, so it is posted here to keep a later wait from running
            // into its timeout.
            if (sem) DosPostEventSem(sem);
            return 0;
        }
        return 1;
    }
    if (!loadingWindows)
        Questions().MessageDialog(view->MainWnd, eWnd, "Line wrap limit",
                                  std::string(buf->FileName) +
                                      "\n\nLine wrap limit exceeded.\n\nLimit is FileSize/WrapColumn < 32768",
                                  kButtonsOk);
    WrapField(main, false, false);
    // Over the limit the wrap is switched off in the buffer and in the window's options alike, so
    // the two agree.
    buf->ViewWrap = buf->WndWrap = buf->Wrapped = 0;
    if (EditWindow* wnd = main->EditWnds[eWnd]) OptionsOf(wnd).ViewWrap = 0;
    if (!loadingWindows) Windows().RepaintEditWindow(view, eWnd, 1);
    return 0;
}

void LineWrapThread(LONG mWnd, LONG eWnd) {
    MainWindow* main = MainOfSlot(mWnd);
    EditCursor* cur = main ? main->EditCursors[eWnd] : nullptr;
    EditBuffer* buf = BufferOf(cur);
    HEV sem = WrapSemaphore(mWnd);
    if (buf && buf->Lines >= 1) {
        LONG slot = SavePosition(cur, 10);
        SetWorkerPriority(-31);
        GoToOffset(cur, 0, 0, 1);
        // Ends at the end of the text, on a stop request or when WrapLine returns 0. TextLen is
        // read afresh each round because the soft breaks make the text longer.
        while (cur->CursorOffset < buf->TextLen - 1 && buf->Wrapping && WrapLine(cur, cur->CursorLine)) {
        }
        ReallocLineTags(buf);
        if (!cur->DragExtending) RestorePosition(cur, slot, 0);
        else if (cur->StackDepth > 0) --cur->StackDepth;
        buf->Wrapped = 1;
        WrapField(main, true, true);
        GoToOffset(cur, cur->CursorOffset, 1, 1);
        if (!cur->Hexedit && cur->CursorLine > cur->TopLine + RowsOf(cur) - 1) ShowLine(cur, cur->CursorLine, 1);
        if (TextView* view = ViewOf(cur)) Windows().RepaintEditWindow(view, eWnd, 1);
    }
    if (buf) buf->Wrapping = 0;
    // Posted even when there was no buffer to wrap, and after Wrapping is cleared, so a waiter
    // wakes to a finished wrap.
    if (sem) DosPostEventSem(sem);
}

bool StopLineWrap(EditBuffer* buf, LONG mWnd, ULONG timeoutMs) {
    if (!buf || !buf->Wrapping) return true;
    buf->Wrapping = 0;
    HEV sem = WrapSemaphore(mWnd);
    // The thread sees the cleared flag only between two lines, so the wait lasts until the current
    // line is done. A timeout or a missing semaphore gives false, and the wrap may then still be
    // running.
    return sem && DosWaitEventSem(sem, timeoutMs) == NO_ERROR;
}

} // namespace qp
