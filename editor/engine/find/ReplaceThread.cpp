// The replace thread: the matches of the block, the text or every open
// buffer replaced, with a question at each until Replace All.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "editor/engine/BusyState.h"
#include "editor/engine/find/ChainSearch.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/Memory.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/engine/find/SearchMessages.h"
#include "editor/engine/find/SearchPattern.h"
#include "editor/engine/find/SearchThreadScope.h"
#include "editor/engine/find/SearchThreads.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"
#include "editor/records/FindSettings.h"
#include "editor/records/Main.h"

namespace qp {
namespace {

// One edit window to process: its indexes and its objects as found then.
struct Stop {
    LONG slot = 0, eWnd = 0, eBuf = 0;
    // Null unless Resolve found all of them; slot and eWnd are set either way.
    MainWindow* main = nullptr;
    EditWindow* wnd = nullptr;
    EditCursor* cur = nullptr;
    TextView* view = nullptr;
    EditBuffer* buf = nullptr;
};

Stop Resolve(LONG slot, LONG eWnd) {
    Stop s;
    s.slot = slot;
    s.eWnd = eWnd;
    MainWindow* main = MainWindowAt(slot);
    EditWindow* wnd = EditWindowAt(main, eWnd);
    if (!wnd || !main->EditCursors[eWnd] || !main->TextViews[eWnd]) return s;
    // The buffer index comes from the cursor at this moment, so resolving the same edit window
    // later can give another buffer. StillThere relies on this.
    s.eBuf = main->EditCursors[eWnd]->eBuf;
    EditBuffer* buf = BufferAt(main, s.eBuf);
    if (!buf) return s;
    s.main = main;
    s.wnd = wnd;
    s.cur = main->EditCursors[eWnd];
    s.view = main->TextViews[eWnd];
    s.buf = buf;
    return s;
}

// The objects of a stop are still those of its indexes (a window closed
// under a question frees them).
bool StillThere(const Stop& s) {
    // Only pointer values are compared and the old objects are never followed, so this works even
    // after they have been freed.
    Stop now = Resolve(s.slot, s.eWnd);
    return now.cur == s.cur && now.buf == s.buf && now.wnd == s.wnd && now.eBuf == s.eBuf;
}

// The edit windows of a run: the target alone, or with scope "all buffers"
// every edit window in use of every editor main window, in slot order, as
// many main windows as the editor counts.
std::vector<Stop> StopsOf(LONG scope, LONG targetSlot, LONG targetEdit) {
    std::vector<Stop> stops;
    if (scope != kScopeAllBuffers) {
        // May hold a stop without objects; ReplaceThread skips those by testing cur.
        stops.push_back(Resolve(targetSlot, targetEdit));
        return stops;
    }
    const Main* m = MainObject();
    // The count ends the scan early: with two main windows in slots 0 and 3, it stops after slot
    // 3. Without a Main object all slots are looked at.
    LONG mains = m ? m->MWndCount : kEditorSlots, visited = 0;
    for (LONG slot = 0; slot < kEditorSlots && visited < mains; ++slot) {
        MainWindow* main = MainWindowAt(slot);
        if (!main) continue;
        ++visited;
        LONG taken = 0;
        for (LONG e = 0; e < kEditWindowsPerMain && taken < main->EWndCount; ++e) {
            if (!EditWindowAt(main, e)) continue;
            ++taken;
            stops.push_back(Resolve(slot, e));
        }
    }
    return stops;
}

std::string FileNamePart(const char* name) {
    // "C:\docs\a.txt" gives "a.txt"; a name without a backslash is returned whole.
    const char* slash = std::strrchr(name, '\\');
    return slash ? slash + 1 : name;
}

// The format filled with up to two numbers and a text, in that order.
std::string Text(const char* format, LONG a, LONG b = 0, const std::string& c = {}) {
    char out[400];
    std::snprintf(out, sizeof out, format, static_cast<int>(a), static_cast<int>(b), c.c_str());
    return out;
}

// The bytes at the offset are still a match of the pattern (the text may
// have changed while a question was open).
bool StillMatches(EditBuffer* buf, LONG start, const std::string& pattern, bool fold, bool wholeWords) {
    const LONG m = static_cast<LONG>(pattern.size());
    // Checked before any byte is read: with a text of 10 bytes, a match of 3 at offset 8 would end
    // at 11 and is refused.
    if (start < 0 || start + m > buf->TextLen) return false;
    for (LONG i = 0; i < m; ++i) {
        BYTE c = BufferCharAt(buf, start + i);
        // Only the byte of the text is folded, so with fold set the pattern must already be in
        // folded form.
        if ((fold ? FoldByte(c) : c) != static_cast<BYTE>(pattern[static_cast<size_t>(i)])) return false;
    }
    if (!wholeWords) return true;
    // Beyond either end of the text a blank is assumed, so a match at the very start or end can
    // still be a whole word.
    const BYTE before = start == 0 ? ' ' : BufferCharAt(buf, start - 1);
    const BYTE after = start + m >= buf->TextLen ? ' ' : BufferCharAt(buf, start + m);
    return IsSeparator(before) && IsSeparator(after);
}

// A heap copy of the text, as the thread keeps its find and replace texts.
struct HeapText {
    char* bytes = nullptr;
    LONG length = 0;
    explicit HeapText(const std::string& text) : length(static_cast<LONG>(text.size())) {
        bytes = static_cast<char*>(Allocate(text.size() + 1));
        // The terminating NUL is copied too, since AskReplaceQuestion receives the bytes as a C
        // string. When the allocation fails bytes stays null while length is set, so users must
        // test bytes.
        if (bytes) std::memcpy(bytes, text.c_str(), text.size() + 1);
    }
    ~HeapText() { Release(bytes); }
    // A copy would release the same bytes a second time.
    HeapText(const HeapText&) = delete;
    HeapText& operator=(const HeapText&) = delete;
};

struct Counts {
    LONG processed = 0;     // buffers processed
    LONG changed = 0;       // buffers with replacements
    LONG total = 0;         // replacements
    LONG inBuffer = 0;      // replacements in the current buffer
    // Set by any hit, even a skipped one, and kept for the whole run; it chooses the message that
    // ends the run.
    bool matched = false;
};

// Done means no further match, Stopped a stop request or a failed replacement. After Gone the
// objects of the stop may be freed and must not be used.
enum class Outcome { Done, Stopped, Gone };

// The replacements in one edit window's buffer, from S, in one undo group.
Outcome ReplaceIn(const Stop& st, LONG S, LONG scope, LONG direction, const HeapText& replacement, Counts& n) {
    // Each pass searches from S, asks unless Replace All is on, checks the match again and
    // replaces it. ReplaceAll is read anew on every pass because an answer can change it during
    // the run.
    FindState& f = Finds();
    FindSettings& s = FindOptions();
    const std::string pattern = PatternText();
    const LONG m = static_cast<LONG>(pattern.size());
    const bool fold = std::atomic_ref<int32_t>(s.CaseSensitive).load() == 0;
    const bool wholeWords = std::atomic_ref<int32_t>(s.WholeWords).load() != 0;
    const bool block = scope == kScopeBlock && HasBlock(st.cur);
    EditCursor* cur = st.cur;
    EditBuffer* buf = st.buf;
    Outcome outcome = Outcome::Done;
    BeginUndoGroup(buf);
    while (!f.SearchAbort) {
        cur->SearchRunning = 1;
        // Set again on every pass because a replacement changes the length of the text: putting
        // "hi" for "hello" shortens it by 3.
        SetSearchRangeEnd(block ? std::max(cur->BlockBegin.offset, cur->BlockEnd.offset) : buf->TextLen);
        const BOOL hit = direction == kSearchBackward ? SearchBackward(cur, &S, st.eWnd, st.eBuf)
                                                      : SearchForward(cur, &S, st.eWnd, st.eBuf);
        if (!hit) {
            cur->SearchRunning = 0;
            break;
        }
        n.matched = true;
        const LONG start = direction == kSearchBackward ? S : S - m;
        LONG answer = kQueryReplace;
        if (!std::atomic_ref<int32_t>(s.ReplaceAll).load()) {
            GoToOffset(cur, start, 0, 1);
            KeepBlockVisible(cur, start, start + m);
            cur->FoundText = 1;
            FoundTextLength = m;
            answer = AskReplaceQuestion(st.wnd->hWndClient, replacement.bytes);
            FoundTextLength = 0;
            SetWorkerPriority(-31);
            // Must come before cur or buf is touched again, since the window may have been closed
            // during the question. The return also passes over EndUndoGroup, which would use the
            // buffer.
            if (!StillThere(st)) return Outcome::Gone;
            cur->FoundText = 0;
            // The query is only hidden, so it can serve the next question. After Cancel it
            // destroys itself.
            if (HWND query = f.ReplaceQueryWnd; query && answer != kQueryCancel) WinShowWindow(query, FALSE);
            if (answer == kQueryCancel) {
                // Cancel becomes a stop request, so it ends the run over all buffers and not just
                // this one.
                f.SearchAbort = 1;
                break;
            }
            if (answer == kQuerySkip) continue;
            if (answer == kQueryReplaceAll) std::atomic_ref<int32_t>(s.ReplaceAll).store(1);
        }
        // If the text shrank to 30 bytes while a forward match at 40 was in question, S is clamped
        // to 30, so the next search starts inside the text.
        if (!StillMatches(buf, start, pattern, fold, wholeWords)) {
            // Edited under the question: search on from where the match was.
            S = direction == kSearchBackward ? std::min(start + m, buf->TextLen) : std::clamp<LONG>(start, 0, buf->TextLen);
            continue;
        }
        // Sets both the offset and the line that ReplaceRange takes from the cursor.
        GoToOffset(cur, start, 0, 1);
        if (!ReplaceRange(cur, cur->CursorOffset, m, replacement.bytes, replacement.length, cur->CursorLine)) {
            outcome = Outcome::Stopped;
            break;
        }
        // Forward, the search goes on behind the inserted text, so replacing "a" with "aa" does
        // not match its own result: with the cursor at 10 it continues at 12. Backward it goes on
        // from the start of the replacement.
        S = direction == kSearchBackward ? cur->CursorOffset : cur->CursorOffset + replacement.length;
        ++n.inBuffer;
        ++n.total;
        if (!std::atomic_ref<int32_t>(s.ReplaceAll).load())
            SearchHint(st.main, Text("Replaced count:  %d", n.total));
        // The step counts within this buffer but the hint shows the whole run: 250 replacements in
        // earlier buffers and 100 here show 350.
        if (n.inBuffer % 100 == 0) SearchHint(st.main, Text("Replaced %d occurence(s).", n.total));
    }
    cur->SearchRunning = 0;
    EndUndoGroup(buf);
    if (f.SearchAbort) outcome = Outcome::Stopped;
    return outcome;
}

} // namespace

// Works through the stops one after the other, moving the shared search target to each, and puts
// the starting target back at the end. The claim taken by StartReplaceThread is held until then.
void ReplaceThread() {
    FindState& f = Finds();
    FindSettings& s = FindOptions();
    const Stop start = Resolve(f.TargetMain, f.TargetEdit);
    SearchThreadScope scope(start.main);
    if (!start.cur || !scope.Ok()) return;
    // Kept by value, because the window object may be freed before the closing message is sent.
    const HWND startClient = start.wnd->hWndClient;

    Counts n;
    f.SearchAbort = 0;
    f.LastSearchKind = 2;

    // An empty find text would match nothing sensible (its pattern is one
    // NUL byte): refused as the find thread refuses it.
    const std::optional<std::string> findText = CurrentFindText();
    const std::optional<std::string> replaceText = CurrentReplaceText();
    // The replacement only has to exist: an empty one is accepted and deletes the matches.
    if (!findText || findText->empty() || !replaceText) {
        scope.GiveBackClaim();
        if (startClient) WinSendMsg(startClient, kSearchEnded, MPVOID, MPVOID);
        return;
    }
    HeapText findCopy(*findText);
    if (!findCopy.bytes) {
        Windows().MessageBox(BoxKind::Error, "Find string error", "Find string memory allocation error.");
        return;
    }
    if (!PrepareSearch()) return;
    SetSearchRunning(start.cur, 1);
    const LONG direction = std::atomic_ref<uint8_t>(s.Direction).load();
    const LONG scopeKind = std::atomic_ref<uint8_t>(s.Scope).load();
    BuildSkipTable(direction);
    LONG S = SearchStart(start.cur);
    HeapText replacement(*replaceText);
    // By now the pattern is built and the search is marked as running, so this exit has to undo
    // both.
    if (!replacement.bytes) {
        Windows().MessageBox(BoxKind::Error, "Replace string error", "Replace string memory allocation error.");
        FreePattern();
        scope.GiveBackClaim();
        SetSearchRunning(start.cur, 0);
        if (startClient) WinSendMsg(startClient, kSearchEnded, MPVOID, MPVOID);
        return;
    }

    LONG lastSlot = start.slot;
    bool startGone = false;
    std::vector<EditBuffer*> done;
    for (const Stop& st : StopsOf(scopeKind, start.slot, start.eWnd)) {
        if (!st.cur || f.SearchAbort) continue;
        // A buffer shown in two edit windows is replaced once.
        if (std::find(done.begin(), done.end(), st.buf) != done.end()) continue;
        done.push_back(st.buf);
        // The target follows the run because the query dialog uses it to find the edit window to
        // repaint when it is moved.
        f.TargetMain = st.slot;
        f.TargetEdit = st.eWnd;
        f.TargetBuffer = st.eBuf;
        lastSlot = st.slot;
        ++n.processed;
        SearchHint(st.main,
                   CutHint(Text("Processing[%d - %d]: %s", st.eWnd, st.eBuf, FileNamePart(st.buf->FileName))));
        // A view-mode buffer is never changed: it counts as processed.
        if (st.buf->ReadOnly) continue;
        // Each buffer is searched whole, from its end when going backward. With the other scopes S
        // keeps the value from SearchStart.
        if (scopeKind == kScopeAllBuffers) S = direction == kSearchBackward ? st.buf->TextLen : 0;
        n.inBuffer = 0;
        const Outcome outcome = ReplaceIn(st, S, scopeKind, direction, replacement, n);
        if (outcome == Outcome::Gone) {
            // Remembered so that the end of the run does not use the objects of the starting
            // window.
            startGone = startGone || (st.slot == start.slot && st.eWnd == start.eWnd);
            // Its replacements stay; the window that held them is gone.
            if (n.inBuffer > 0) ++n.changed;
            f.SearchAbort = 1;
            break;
        }
        if (n.inBuffer > 0) ++n.changed;
        if (scopeKind == kScopeAllBuffers) {
            if (n.matched) {
                Windows().RepaintView(st.view, 1);
                Windows().UpdateStatusFields(st.main);
            }
            if (n.inBuffer > 0) st.buf->Modified = 1;
        }
        if (outcome == Outcome::Stopped) break;
    }

    f.SearchAbort = 0;
    // Closes the query left hidden after the last answer. No question waits any more, so the
    // Cancel that its closing gives is ignored.
    if (HWND query = f.ReplaceQueryWnd) WinPostMsg(query, WM_CLOSE, MPVOID, MPVOID);
    FreePattern();
    f.TargetMain = start.slot;
    f.TargetEdit = start.eWnd;
    f.TargetBuffer = start.eBuf;
    scope.GiveBackClaim();
    // The starting cursor is used only if its window still stands; otherwise the semaphore is
    // posted directly.
    if (!startGone && StillThere(start)) SetSearchRunning(start.cur, 0);
    else if (HEV sem = SearchSemaphore()) DosPostEventSem(sem);
    if (startClient) WinSendMsg(startClient, n.matched ? kReplaceEnded : kSearchEnded, MPVOID, MPVOID);
    f.LastSearchKind = 2;

    std::string message;
    if (scopeKind == kScopeAllBuffers) {
        const std::string files = Text(n.processed <= 1 ? "%d file" : "%d files", n.processed);
        // Three buffers processed, two of them changed, with 12 replacements give "Processed 3
        // files, replaced 12 occurence(s) in 2 files."; with none changed the text ends after the
        // count.
        const std::string ending = n.changed >= 2 ? Text(" in %d files.", n.changed)
                                   : n.changed == 1 ? std::string(" in 1 file.")
                                                    : std::string(".");
        char out[200];
        std::snprintf(out, sizeof out, "Processed %s, replaced %d occurence(s)%s", files.c_str(),
                      static_cast<int>(n.total), ending.c_str());
        message = out;
    } else {
        message = Text("Replaced %d occurence(s).", n.inBuffer);
    }
    // Looked up again by slot, as the main window may have been closed during the run.
    if (MainWindow* last = MainWindowAt(lastSlot)) Windows().StatusMessage(last, message, 0, 1, 1, 0);
}

BOOL StartReplaceThread() {
    // The same claim as for a find, so a find and a replace do not run at the same time.
    if (!ClaimSearch()) return 0;
    if (!StartWorker(ReplaceThread, kSearchStack)) {
        ReleaseSearch();
        return 0;
    }
    return 1;
}

// Unlike HasFindText, this accepts an empty text.
BOOL HasReplaceText() { return CurrentReplaceText().has_value(); }

} // namespace qp
