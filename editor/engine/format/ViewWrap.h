// The view wrap of a read-only CR LF buffer: long lines are broken for
// display by lone LF bytes (soft breaks) at word boundaries, inserted
// without undo records, and taken out again by UnwrapLines.
#pragma once
#include <functional>
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

struct TextView;
struct MainWindow;

namespace qp {

// The longest text a view wrap takes: TextLen / width up to this.
constexpr LONG kWrapLimit = 32768;

// What the view wrap asks of the window side: enable or disable the wrap
// field of the main window's status line and set its highlight.
struct WrapNotices {
    std::function<void(MainWindow* main, bool enable, bool highlight)> wrapField;
};
WrapNotices& WrapThreadNotices();

// Wraps the cursor line into pieces of at most min(W, visible columns - 1)
// columns, first taking out soft breaks left in it; the cursor moves to
// the start of the next line. True while text follows.
BOOL WrapLine(EditCursor* cur, LONG line);

// Takes the soft breaks out of lines 1 to lines - 1 (recorded for undo);
// the cursor keeps its place in the text.
void UnwrapLines(EditCursor* cur, LONG lines);

// Starts the wrap of the view's buffer (editor windows 0 to 9 only) on a
// thread of its own (stack 61440), with the buffer's Wrapping raised
// until it ends; a text longer than kWrapLimit widths gets the "Line wrap
// limit" dialog and leaves view wrap off. 1 when the thread runs.
BOOL StartLineWrap(TextView* view, LONG eWnd);

// The thread body, on edit window eWnd of main window mWnd.
void LineWrapThread(LONG mWnd, LONG eWnd);

// Asks a running wrap of the main window to stop and waits for its end
// at most timeoutMs; true when no wrap runs any more.
bool StopLineWrap(EditBuffer* buf, LONG mWnd, ULONG timeoutMs);

} // namespace qp
