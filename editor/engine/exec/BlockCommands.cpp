// Block operations over the lines of a stream block. A column block is
// handled as the stream between its two ends.
#include "BlockCommands.h"

#include <algorithm>
#include <string>
#include "CursorMoves.h"
#include "EditExecutor.h"
#include "EngineContext.h"
#include "EngineSettings.h"
#include "TextOperations.h"
#include "TextStore.h"
#include "UndoRing.h"
#include "WindowServices.h"

namespace {

bool Persistent(EditCursor* cur) {
    EditWindow* w = WindowOf(cur);
    return w && OptionsOf(w).PersistentBlocking;
}

LONG BlockStart(const EditCursor* cur) { return std::min(cur->BlockBegin.offset, cur->BlockEnd.offset); }
LONG BlockStop(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    LONG e = std::max(cur->BlockBegin.offset, cur->BlockEnd.offset);
    return buf ? std::min(e, buf->TextLen) : e;
}

void RepaintView(EditCursor* cur) {
    if (TextView* v = ViewOf(cur)) Windows().RepaintView(v, 1);
}

// The block as a fresh block at [from, to) with the cursor's columns recomputed.
void SetBlock(EditCursor* cur, LONG from, LONG to) {
    LONG keep = cur->CursorOffset;
    GoToOffset(cur, from, 0, 1);
    cur->BlockBegin = {cur->CursorColumn, cur->CursorLine, cur->CursorOffset};
    GoToOffset(cur, to, 0, 1);
    cur->BlockEnd = {cur->CursorColumn, cur->CursorLine, cur->CursorOffset};
    GoToOffset(cur, keep, 0, 1);
}

// Runs fn(lineStart) for every line that the block touches, from the last
// to the first so that earlier offsets stay valid.
template <class Fn>
void ForEachBlockLine(EditCursor* cur, Fn fn) {
    LONG from = BlockStart(cur), to = BlockStop(cur);
    std::vector<LONG> starts;
    for (LONG s = LineStartOf(cur, from); s <= to; ) {
        // A block that ends at a line start does not take that line.
        if (s == to && s != from) break;
        starts.push_back(s);
        LONG next = NextLineStartFrom(cur, s);
        if (next <= s) break;
        s = next;
    }
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) fn(*it);
}

LONG LineNumberOf(EditCursor* cur, LONG offset) {
    LONG keep = cur->CursorOffset;
    GoToOffset(cur, offset, 0, 0);
    LONG line = cur->CursorLine;
    GoToOffset(cur, keep, 0, 1);
    return line;
}

}  // namespace

void UnmarkBlock(EditCursor* cur) {
    if (!HasBlock(cur) || Persistent(cur)) return;
    cur->BlockBegin = {cur->CursorColumn, cur->CursorLine, cur->CursorOffset};
    cur->BlockEnd = cur->BlockBegin;
    if (TextView* v = ViewOf(cur)) Windows().SetBlockShown(v, 1);
    RepaintView(cur);
    Finds().SelectionFinds = 0;
    Finds().LastSearchKind = 0;
}

void MarkWholeText(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return;
    LONG keep = cur->CursorOffset;
    GoToOffset(cur, buf->TextLen, 0, 1);
    cur->BlockEnd = {cur->CursorColumn, cur->CursorLine, buf->TextLen};
    cur->BlockBegin = {1, 1, 0};
    GoToOffset(cur, keep, 0, 1);
    if (TextView* v = ViewOf(cur)) Windows().SetBlockShown(v, 0);
    RepaintView(cur);
}

BOOL DeleteBlockText(EditCursor* cur, BOOL redraw) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    LONG from = BlockStart(cur), to = BlockStop(cur);
    GoToOffset(cur, from, 0, 1);
    BOOL ok = DeleteText(cur, from, to - from, cur->CursorLine, 0);
    ClearBlock(cur);
    GoToOffset(cur, from, 1, 1);
    if (redraw) RepaintView(cur);
    return ok;
}

BOOL DeleteMarkedBlock(EditCursor* cur) {
    if (!HasBlock(cur) || Persistent(cur)) return 0;
    if (!DeleteBlockText(cur, 1)) return 0;
    EditBuffer* buf = BufferOf(cur);
    MainWindow* main = MainOf(cur);
    if (buf && main && ExecSettings().ToolBar && main->MainWnd < kCollectorSlot) Windows().RefreshToolButtons(main);
    return 1;
}

BOOL CopyBlockTo(EditCursor* cur, LONG target) {
    if (!HasBlock(cur)) return 0;
    if (target == kToClipboard || target == kToClipboardAppend)
        return PutBlockOnClipboard(cur, target == kToClipboardAppend);
    LONG from = BlockStart(cur), to = BlockStop(cur), at = cur->CursorOffset;
    // Copying a block into itself would read the bytes it inserts.
    if (at > from && at < to) return 0;
    if (!CopyRange(cur, from, at, to - from)) return 0;
    SetBlock(cur, at, at + (to - from));
    return 1;
}

BOOL CutBlock(EditCursor* cur, LONG target) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    LONG from = BlockStart(cur), to = BlockStop(cur), len = to - from;
    if (target == kToClipboard || target == kToClipboardAppend) {
        if (!PutBlockOnClipboard(cur, target == kToClipboardAppend)) return 0;
        return DeleteBlockText(cur, 1);
    }
    LONG at = cur->CursorOffset;
    if (at >= from && at <= to) return 0;  // a move into itself changes nothing
    char* copy = ExtractRange(cur, from, len);
    if (!copy) return 0;
    BeginUndoGroup(buf);
    BOOL ok = InsertText(cur, at, copy, len, LineNumberOf(cur, at), 0);
    if (ok) {
        LONG delAt = at < from ? from + len : from;
        ok = DeleteText(cur, delAt, len, LineNumberOf(cur, delAt), 0);
    }
    EndUndoGroup(buf);
    FreeText(copy);
    LONG newFrom = at < from ? at : at - len;
    SetBlock(cur, newFrom, newFrom + len);
    GoToOffset(cur, newFrom, 1, 1);
    RepaintView(cur);
    return ok;
}

BOOL PasteBlock(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    if (!Windows().OpenClipboard()) {
        Windows().MessageBox(BoxKind::Error, "Clipboard error", "Failed to open clipboard.");
        return 0;
    }
    std::string text = Windows().QueryClipboardText();
    Windows().CloseClipboard();
    if (text.empty()) return 0;
    LONG at = cur->CursorOffset, len = static_cast<LONG>(text.size());
    if (!InsertText(cur, at, text.data(), len, cur->CursorLine, 0)) return 0;
    SetBlock(cur, at, at + len);
    GoToOffset(cur, at + len, 1, 1);
    RepaintView(cur);
    return 1;
}

BOOL LineToClipboard(EditCursor* cur, LONG target, BOOL cut) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    if (EditWindow* w = WindowOf(cur)) OptionsOf(w).ColumnBlocking = 0;
    bool append = target == kToClipboardAppend;
    if (HasBlock(cur)) {
        BOOL ok;
        if (cut) {
            ok = CutBlock(cur, target);
        } else {
            ok = CopyBlockTo(cur, target);
            UnmarkBlock(cur);
        }
        ClearBlock(cur);
        RepaintView(cur);
        return ok;
    }
    LONG from = LineStartOf(cur, cur->CursorOffset);
    LONG to = NextLineStartFrom(cur, from);
    SetBlock(cur, from, to);
    BOOL ok = to > from ? PutBlockOnClipboard(cur, append) : 0;
    ClearBlock(cur);
    if (ok) {
        const char* verb = cut ? (append ? "Cut and added" : "Cut") : (append ? "Added" : "Copied");
        if (MainWindow* main = MainOf(cur))
            Windows().StatusMessage(main, std::string(verb) + " line " + std::to_string(cur->CursorLine) +
                                              " to clipboard", 0, 1, 0, 0);
        if (cut) DeleteCursorLine(cur);
    }
    return ok;
}

BOOL ShiftBlockRight(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 1;
    LONG tab = std::max<LONG>(1, Settings().TabSize);
    std::string blanks(static_cast<size_t>(tab), ' ');
    LONG from = BlockStart(cur), to = BlockStop(cur), added = 0;
    BeginUndoGroup(buf);
    ForEachBlockLine(cur, [&](LONG s) {
        if (IsLineEnd(cur, s)) return;  // empty lines stay empty
        if (InsertText(cur, s, blanks.data(), tab, LineNumberOf(cur, s), 0)) added += tab;
    });
    EndUndoGroup(buf);
    LONG first = LineStartOf(cur, from);
    SetBlock(cur, first == from ? from : from + tab, to + added);
    RepaintView(cur);
    return 1;
}

BOOL ShiftBlockLeft(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 0;
    LONG from = BlockStart(cur), to = BlockStop(cur);
    LONG first = LineStartOf(cur, from);
    BYTE c = GetCharAt(cur, first);
    if (c != ' ' && c != '\t') return 0;
    LONG tab = std::max<LONG>(1, Settings().TabSize), removed = 0;
    BeginUndoGroup(buf);
    ForEachBlockLine(cur, [&](LONG s) {
        LONG n = 0, col = 0;
        while (col < tab) {
            BYTE b = GetCharAt(cur, s + n);
            if (b == ' ') col += 1;
            else if (b == '\t') col = tab;
            else break;
            ++n;
        }
        if (n > 0 && DeleteText(cur, s, n, LineNumberOf(cur, s), 0)) removed += n;
    });
    EndUndoGroup(buf);
    SetBlock(cur, first, std::max(first, to - removed));
    RepaintView(cur);
    return 1;
}

BOOL InsertQuoteChars(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 1;
    LONG from = BlockStart(cur), to = BlockStop(cur), added = 0;
    const char quote = ExecSettings().QuoteChar;
    BeginUndoGroup(buf);
    ForEachBlockLine(cur, [&](LONG s) {
        if (IsLineEnd(cur, s)) return;
        if (InsertText(cur, s, &quote, 1, LineNumberOf(cur, s), 0)) ++added;
    });
    EndUndoGroup(buf);
    SetBlock(cur, LineStartOf(cur, from), to + added);
    RepaintView(cur);
    return 1;
}

BOOL StripQuoteChars(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 1;
    LONG from = BlockStart(cur), to = BlockStop(cur), removed = 0;
    const BYTE quote = static_cast<BYTE>(ExecSettings().QuoteChar);
    BeginUndoGroup(buf);
    ForEachBlockLine(cur, [&](LONG s) {
        LONG end = s;
        while (!IsLineEnd(cur, end)) ++end;
        for (LONG p = end - 1; p >= s; --p)
            if (GetCharAt(cur, p) == quote && DeleteText(cur, p, 1, LineNumberOf(cur, p), 0)) ++removed;
    });
    EndUndoGroup(buf);
    SetBlock(cur, LineStartOf(cur, from), std::max(from, to - removed));
    RepaintView(cur);
    return 1;
}
