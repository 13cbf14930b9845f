// The find and replace threads. A search command names the target
// (SetSearchTarget) and starts one of them; each runs on a thread of its
// own (stack 16384, its own message queue, regular priority delta -31,
// counted in the editor's thread counter) with the options and the
// current texts of FindOptions and the histories, reports in the status
// line of its main window, and tells the edit window when it ends
// (SearchMessages.h).
//
// FindThread: the next match forward or backward from the start of the
// origin rule, selected in the window ("Found: %d" counts on with each
// repeat); or, with Find All, every match counted and, with the
// Collector, every line holding one marked once for it.
//
// ReplaceThread: the matches replaced in the block, the text or every
// open buffer of every editor main window, asking at each (ReplaceQuery.h)
// until Replace All; each buffer's replacements form one undo step. The
// bytes are checked again before each replacement, since the text can be
// edited while a question is open. Buffers in view mode are left alone.
#pragma once
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

namespace qp {

constexpr ULONG kSearchStack = 16384;

// Starts the thread on the search target. It takes the search claim first:
// 0 when a search runs anywhere in the process or the thread cannot start.
BOOL StartFindThread();
BOOL StartReplaceThread();

// The current find text is not empty; the current replace entry exists
// (an empty one deletes each match).
BOOL HasFindText();
BOOL HasReplaceText();

// The thread bodies; they give the search claim back as they end.
void FindThread();
void ReplaceThread();

// Stops a search that runs and waits for its thread to end: SearchAbort is
// set, a question that waits is woken, and the wait serves the messages
// the thread sends meanwhile (call it on the thread of the editor's
// windows). A window or buffer closes only after this, since a search may
// hold any of them (every buffer with scope "all buffers"). Returns at
// once when no search runs.
void EndRunningSearch();

// Releases the thread's presentation space and destroys its queue, when
// they exist; every way out of a search thread ends here.
void EndSearchThread(HMQ queue, HPS ps);

// What the find thread needs of the text commands: the Collector emptied
// before a Find All with "Clear and fill" (ClearCollector). Not installed:
// the Collector keeps its lines.
struct SearchCommandHooks {
    void (*ClearCollector)(EditCursor* cur) = nullptr;
};
SearchCommandHooks& SearchHooks();

} // namespace qp
