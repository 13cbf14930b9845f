// What the block operations share: the block's geometry, the status hint
// and the small cursor steps they all take. Internal to the executor.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include "editor/engine/Memory.h"
#include "editor/engine/CursorMoves.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"

namespace block {

// A growing byte area from qp::Allocate, so that a shortage of memory
// shows as a failed Append (and the tests can bring one about).
class ByteArea {
public:
    ByteArea() = default;
    ByteArea(const ByteArea&) = delete;
    ByteArea& operator=(const ByteArea&) = delete;
    ~ByteArea() { qp::Release(data_); }

    bool Reserve(LONG size) {
        if (size <= capacity_) return true;
        LONG grown = std::max<LONG>(size, capacity_ < 0x3fffffff ? capacity_ * 2 : size);
        void* fresh = ResizeBlock(data_, grown + 10, size_ + 10);
        if (!fresh) return false;
        data_ = static_cast<char*>(fresh);
        capacity_ = grown;
        return true;
    }
    // Room for n more bytes at the end; null when memory ran out.
    char* Grow(LONG n) {
        if (n > 0x7ffffff0 - size_ || !Reserve(size_ + n)) return nullptr;
        char* at = data_ + size_;
        size_ += n;
        return at;
    }
    bool Append(const char* bytes, LONG n) {
        char* at = Grow(n);
        if (!at) return false;
        if (n > 0) std::memcpy(at, bytes, static_cast<size_t>(n));
        return true;
    }
    // Hands the area over (free with qp::Release).
    char* Release() {
        char* d = data_;
        data_ = nullptr;
        size_ = capacity_ = 0;
        return d;
    }
    char* data() const { return data_; }
    LONG size() const { return size_; }
    void Shrink(LONG size) { size_ = std::clamp<LONG>(size, 0, size_); }

private:
    char* data_ = nullptr;
    LONG size_ = 0;
    LONG capacity_ = 0;
};

inline bool Persistent(const EditCursor* cur) { return OptionsOf(cur).PersistentBlocking != 0; }
// Column blocks exist in text mode only; in hex mode every block is a stream.
inline bool ColumnMode(const EditCursor* cur) { return OptionsOf(cur).ColumnBlocking && !cur->Hexedit; }

inline LONG Start(const EditCursor* cur) { return std::min(cur->BlockBegin.offset, cur->BlockEnd.offset); }
inline LONG Stop(const EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    LONG e = std::max(cur->BlockBegin.offset, cur->BlockEnd.offset);
    return buf ? std::min(e, buf->TextLen) : e;
}

// The rectangle of a column block: its lines and its columns [left, right).
struct Rect {
    LONG firstLine, lastLine, left, right;
    LONG Lines() const { return lastLine - firstLine + 1; }
    LONG Width() const { return right - left; }
};
inline Rect RectOf(const EditCursor* cur) {
    const BlockPoint& b = cur->BlockBegin;
    const BlockPoint& e = cur->BlockEnd;
    return {std::min(b.line, e.line), std::max(b.line, e.line), std::min(b.column, e.column),
            std::max(b.column, e.column)};
}

// The cursor to a column of a line (the offset snapped behind a tab the
// column falls into); returns the offset.
inline LONG ToColumn(EditCursor* cur, LONG line, LONG column) {
    if (cur->CursorLine != line) GoToLine(cur, line, 0);
    cur->CursorColumn = column;
    ColumnToOffset(cur, kSnapColumn);
    return cur->CursorOffset;
}

// The cursor to a column of its own line without moving it to another line.
inline LONG ColumnOnLine(EditCursor* cur, LONG column) {
    cur->CursorColumn = column;
    ColumnToOffset(cur, kSnapColumn);
    return cur->CursorOffset;
}

inline BlockPoint CursorPoint(const EditCursor* cur) { return {cur->CursorColumn, cur->CursorLine, cur->CursorOffset}; }

// The line number of an offset, the cursor left where it was.
inline LONG LineOf(EditCursor* cur, LONG offset) {
    LONG keep = cur->CursorOffset, line = cur->CursorLine, start = cur->LineStart, column = cur->CursorColumn;
    GoToOffset(cur, offset, 0, 0);
    LONG result = cur->CursorLine;
    cur->CursorOffset = keep;
    cur->CursorLine = line;
    cur->LineStart = start;
    cur->CursorColumn = column;
    return result;
}

// The block as [from, to) with lines and columns from the text.
inline void SetStream(EditCursor* cur, LONG from, LONG to) {
    LONG keep = cur->CursorOffset, line = cur->CursorLine, start = cur->LineStart, column = cur->CursorColumn;
    GoToOffset(cur, from, 0, 1);
    cur->BlockBegin = CursorPoint(cur);
    GoToOffset(cur, to, 0, 1);
    cur->BlockEnd = CursorPoint(cur);
    cur->CursorOffset = keep;
    cur->CursorLine = line;
    cur->LineStart = start;
    cur->CursorColumn = column;
}

// The offset of the line end (CR of a CR LF, LF, or the text end) of the
// line that starts at the offset.
inline LONG LineEndFrom(EditBuffer* buf, LONG lineStart) {
    LONG end = ScanToLineFeed(buf, lineStart);
    if (end > lineStart && end < buf->TextLen && BufferCharAt(buf, end - 1) == '\r') --end;
    return end;
}

// The line end the buffer's lines use.
inline const char* LineEndOf(const EditBuffer* buf) { return buf->LineEndIsCRLF ? "\r\n" : "\n"; }

// Drops the newest position of the stack without going there.
inline void DropPosition(EditCursor* cur) {
    if (cur->StackDepth > 0) --cur->StackDepth;
}

inline void Repaint(EditCursor* cur) {
    if (TextView* v = ViewOf(cur)) Windows().RepaintView(v, 1);
}
inline void RedrawBlockLines(EditCursor* cur, LONG first, LONG last) {
    if (EditWindow* w = WindowOf(cur)) Windows().RedrawLines(w, first, last);
}

// "%s block to %s" in the status line of an editor main window, unless the
// edit window suppresses hints.
inline void Hint(EditCursor* cur, const char* word, const char* target) {
    MainWindow* main = MainOf(cur);
    EditWindow* wnd = WindowOf(cur);
    if (!main || main->MainWnd >= kCollectorSlot || (wnd && wnd->NoHints)) return;
    Windows().StatusHint(main, std::string(word) + " block to " + target, 0);
}
inline const char* ClipboardWord(LONG flags, bool cut) {
    bool add = (flags & 16) != 0;
    return cut ? (add ? "Cut and added" : "Cut") : (add ? "Added" : "Copied");
}

// After a copy or cut to the clipboard: the Clipboard view shows it.
inline void RefreshClipboardView(EditCursor* cur) {
    if (MainWindowAt(kClipboardSlot)) Windows().ShowClipboardView(MainOf(cur));
}

// The toolbar buttons of an editor main window, with the toolbar on.
inline void RefreshToolbar(EditCursor* cur) {
    MainWindow* main = MainOf(cur);
    if (main && main->MainWnd < kCollectorSlot && quillpad::EditorSettings().ToolBar) Windows().RefreshToolButtons(main);
}

}  // namespace block
