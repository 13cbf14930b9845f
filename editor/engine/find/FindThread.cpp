// The find thread: a single find, or Find All with or without the Collector.
#include <atomic>
#include <cstdio>
#include <string>
#include "editor/engine/BusyState.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/LineMarks.h"
#include "editor/engine/find/SearchMessages.h"
#include "editor/engine/find/SearchPattern.h"
#include "editor/engine/find/SearchThreadScope.h"
#include "editor/engine/find/SearchThreads.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"
#include "editor/records/FindSettings.h"

namespace qp {
namespace {

// How long Find All waits for the Collector to open: 50 looks, 100 ms apart.
constexpr int kCollectorLooks = 50;
// Together with the look count this bounds the wait at 50 x 100 ms, which is five seconds.
constexpr ULONG kCollectorLookMs = 100;

// The pointers are filled together or not at all, so a caller needs to test only one of them;
// FindThread tests cur.
struct Target {
    MainWindow* main = nullptr;
    EditWindow* wnd = nullptr;
    EditCursor* cur = nullptr;
    TextView* view = nullptr;
    EditBuffer* buf = nullptr;
    LONG eWnd = 0, eBuf = 0;
};

Target TargetOfSearch() {
    FindState& f = Finds();
    Target t;
    t.eWnd = f.TargetEdit;
    t.eBuf = f.TargetBuffer;
    MainWindow* main = MainWindowAt(f.TargetMain);
    EditWindow* wnd = EditWindowAt(main, t.eWnd);
    EditBuffer* buf = BufferAt(main, t.eBuf);
    // The test of wnd stands first because main is dereferenced behind it. On failure the indexes
    // are set but the pointers stay null.
    if (!wnd || !buf || !main->EditCursors[t.eWnd] || !main->TextViews[t.eWnd]) return t;
    t.main = main;
    t.wnd = wnd;
    t.cur = main->EditCursors[t.eWnd];
    t.view = main->TextViews[t.eWnd];
    t.buf = buf;
    return t;
}

std::string Format(const char* format, const std::string& text, LONG n = 0) {
    char out[256];
    // The format must take the text first and the number second; a number the format does not use
    // is ignored. Longer output is cut to 255 characters.
    std::snprintf(out, sizeof out, format, text.c_str(), static_cast<int>(n));
    return out;
}

std::string Format(const char* format, LONG a, LONG b = 0) {
    char out[128];
    std::snprintf(out, sizeof out, format, static_cast<int>(a), static_cast<int>(b));
    return out;
}

bool CollectorOpen() { return MainWindowAt(kCollectorSlot) != nullptr; }

// Asks the main window to open the Collector and gives it five seconds;
// none when the main window answers that it will not open it.
void OpenCollector(MainWindow* main) {
    if (CollectorOpen()) return;
    // The message is sent, not posted, so its answer is known before the waiting starts.
    if (!main->hWndFrame || !WinSendMsg(main->hWndFrame, kFindCollector, MPVOID, MPVOID)) return;
    for (int look = 0; look < kCollectorLooks && !CollectorOpen() && !Finds().SearchAbort; ++look)
        DosSleep(kCollectorLookMs);
}

// "Clear and fill": the Collector's copy of this buffer emptied and the
// buffer's marks cleared, when the Collector holds marked lines of it.
void ClearCollectorFor(const Target& t) {
    MainWindow* collector = MainWindowAt(kCollectorSlot);
    // The Collector is looked up with the same edit window and buffer indexes as the searched
    // window.
    if (!collector || !BufferAt(collector, t.eBuf) || !EditWindowAt(collector, t.eWnd)) return;
    EditCursor* collected = collector->EditCursors[t.eWnd];
    if (!collected || collected->MarkedCount < 1) return;
    if (SearchHooks().ClearCollector) SearchHooks().ClearCollector(t.cur);
    ClearLineMarks(t.cur, t.eBuf);
}

// Shows a single find's match: S is the match end forward, its start
// backward. While a block is being marked the block stays and the match
// is only marked for one repaint; otherwise the match becomes the block.
void ShowFoundMatch(const Target& t, LONG S, LONG direction, bool wholeWords) {
    const LONG m = Finds().PatternLen;
    // With a pattern of 5 characters, a forward match ending at S = 15 starts at 10; a backward
    // search already gives S = 10.
    const LONG start = direction == kSearchBackward ? S : S - m;
    EditCursor* cur = t.cur;
    if (cur->BlockMarking || cur->DragExtending) {
        GoToOffset(cur, start, 0, 1);
        KeepBlockVisible(cur, start, start + m);
        ScrollToCursor(cur, 0, 1, 0);
        cur->FoundText = 1;
        // The length and the flag are set before the repaint and reset after it, so a later
        // repaint does not show the match as found text. The cursor is then put back at S, as in
        // the other branch.
        FoundTextLength = m;
        Windows().RepaintView(t.view, 0);
        GoToOffset(cur, S, 0, 1);
        FoundTextLength = 0;
        cur->FoundText = 0;
        return;
    }
    GoToOffset(cur, S, 0, 1);
    ScrollToCursor(cur, 0, 1, 2);
    if (wholeWords) {
        SelectWord(cur);
    } else {
        // The block covers the match; the cursor stays at S.
        GoToOffset(cur, start, 0, 1);
        SelectChars(cur, m, 0);
        GoToOffset(cur, S, 0, 1);
    }
    Windows().RedrawLines(t.wnd, cur->CursorLine, cur->CursorLine);
}

} // namespace

// Runs one search on the worker that StartFindThread started, under the claim taken there. S
// carries the position: each hit moves it and the next call goes on from it. A single find stops
// at its first hit; Find All goes on until there is no further hit or a stop request comes.
void FindThread() {
    const Target t = TargetOfSearch();
    SearchThreadScope scope(t.main);
    if (!t.cur || !scope.Ok()) return;
    const HWND client = t.wnd->hWndClient;

    const std::string text = CurrentFindText().value_or(std::string());
    if (text.empty()) {
        // The claim goes back before the window hears of the end, because WinSendMsg returns only
        // after the window has handled the message.
        scope.GiveBackClaim();
        if (client) WinSendMsg(client, kSearchEnded, MPVOID, MPVOID);
        return;
    }
    if (!PrepareSearch()) return;

    FindState& f = Finds();
    FindSettings& s = FindOptions();
    SetSearchRunning(t.cur, 1);
    SearchHint(t.main, CutHint(std::string("Searching for ") + " '" + text + "'"));

    // The options are read once into locals, so a change made in the settings during the run does
    // not switch its direction or mode halfway.
    const LONG direction = std::atomic_ref<uint8_t>(s.Direction).load();
    const bool wholeWords = std::atomic_ref<int32_t>(s.WholeWords).load() != 0;
    const bool findAll = std::atomic_ref<int32_t>(s.FindAll).load() != 0;
    const bool clearAndFill = std::atomic_ref<int32_t>(s.ClearAndFill).load() != 0;
    const bool addToCollector = std::atomic_ref<int32_t>(s.AddToCollector).load() != 0;
    std::atomic_ref<int32_t>(s.FoundAllCount).store(0);
    // Cleared before the wait for the Collector and before the search loop, since both end as soon
    // as it is set.
    f.SearchAbort = 0;
    f.LastSearchKind = 1;
    BuildSkipTable(direction);
    LONG S = SearchStart(t.cur);

    bool collector = false;
    if (findAll) {
        t.cur->BlockBegin = t.cur->BlockEnd;
        if (clearAndFill || addToCollector) OpenCollector(t.main);
        // Asked again because the wait may have run out. Without a Collector, Find All only counts
        // the matches and shows the first one.
        collector = (clearAndFill || addToCollector) && CollectorOpen();
        if (collector && clearAndFill) ClearCollectorFor(t);
        t.cur->MarkedCount = 0;
        // A line marked by an earlier Find All is counted again.
        t.cur->LastMarked = 0;
    }

    bool found = false;
    // -1 stands for no match yet, since 0 is a valid offset: a backward match at the start of the
    // text gives S = 0.
    LONG occurrences = 0, first = -1;
    while (!f.SearchAbort) {
        const BOOL hit = direction == kSearchBackward ? SearchBackward(t.cur, &S, t.eWnd, t.eBuf)
                                                      : SearchForward(t.cur, &S, t.eWnd, t.eBuf);
        if (!hit) break;
        if (!findAll) {
            found = true;
            ++f.FoundCount;
            ShowFoundMatch(t, S, direction, wholeWords);
            SearchHint(t.main, Format("Found: %d", f.FoundCount.load()));
            break;
        }
        ++occurrences;
        if (collector) {
            GoToOffset(t.cur, S, 0, 0);
            if (t.cur->CursorLine != t.cur->LastMarked && SetLineMark(t.buf, t.cur->CursorLine, true)) {
                ++t.cur->MarkedCount;
                t.cur->LastMarked = t.cur->CursorLine;
            }
        } else if (first < 0) {
            first = S;
        }
    }

    if (!findAll) {
        if (f.SearchAbort) {
            SearchHint(t.main, "Search was user terminated.");
            Windows().Beep(100, 70);
        } else if (!found) {
            const std::string shown = CutHint(text);
            // FoundCount runs on over successive single finds. After three hits a miss reports 3
            // and resets the count, so a second miss reports that the text was not found.
            if (f.FoundCount != 0) {
                SearchHint(t.main, Format("Last '%s'. Found: %d", shown, f.FoundCount.load()));
                f.FoundCount = 0;
            } else {
                SearchHint(t.main, "'" + shown + "' " + " not found.");
            }
            Windows().Beep(100, 70);
        }
    } else {
        std::atomic_ref<int32_t>(s.FoundAllCount).store(occurrences);
        Windows().Beep(60, 60);
        if (collector) {
            SearchHint(t.main, Format("Found %d occurence(s) in %d line(s).", occurrences, t.cur->MarkedCount));
        } else {
            SearchHint(t.main, Format("Found %d occurence(s).", occurrences));
            if (first >= 0) {
                ShowFoundMatch(t, first, direction, wholeWords);
            } else {
                GoToOffset(t.cur, 0, 0, 1);
            }
            ScrollToCursor(t.cur, 0, 1, 0);
            Windows().RedrawLines(t.wnd, t.cur->CursorLine, t.cur->CursorLine);
        }
    }

    // The pattern is freed after the last ShowFoundMatch, which reads its length, and before the
    // claim goes back, so that a search started next cannot lose its own pattern here.
    FreePattern();
    scope.GiveBackClaim();
    SetSearchRunning(t.cur, 0);
    if (client) WinPostMsg(client, kSearchEnded, MPVOID, MPVOID);
}

BOOL StartFindThread() {
    if (!ClaimSearch()) return 0;
    // If no worker starts, no thread will give the claim back, so it is released here; otherwise
    // later searches would be refused.
    if (!StartWorker(FindThread, kSearchStack)) {
        ReleaseSearch();
        return 0;
    }
    return 1;
}

BOOL HasFindText() {
    std::optional<std::string> text = CurrentFindText();
    return text && !text->empty();
}

SearchCommandHooks& SearchHooks() {
    // One set of hooks for the whole program, created at the first call. A hook may be unset, so
    // ClearCollectorFor tests it before calling.
    static SearchCommandHooks hooks;
    return hooks;
}

} // namespace qp
