// The conversions of a text that run on worker threads while the windows
// stay live: the blanks and tabs of a block's lines rewritten as blanks
// only or as tabs and blanks, the line ends of the whole text converted to
// CR LF or to LF, and every byte translated from one code page to another.
// Each start raises the edit window's busy flag before its thread runs
// (a second conversion of the window is refused) and the thread clears it
// as the last thing it does.
#pragma once
#include <cstdint>
#include <functional>
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

namespace qp {

// What the conversions ask of the window side. Each may be left empty.
struct ConvertNotices {
    // The text of edit window eWnd was rebuilt: lay it out again
    // (WM_USER+800 to its frame). Empty: the message goes to the frame
    // when there is one.
    std::function<void(LONG mWnd, LONG eWnd)> display;
};
ConvertNotices& ConvertThreadNotices();

// The record the translation dialog fills and the translation thread
// receives: 16 bytes, four int32.
struct TranslateRequest {
    int32_t editWindow = 0;
    int32_t mainWindow = 0;
    int32_t sourceCodePage = 0;
    int32_t targetCodePage = 0;
};
static_assert(sizeof(TranslateRequest) == 16);
// The process-wide request.
TranslateRequest& TranslateRequestRecord();

// Rewrites the runs of blanks and tabs in the block's lines: to blanks
// (toTabs 0) every run, to tabs (1) every run at least a tab size long,
// filling to the same column. One undo group. Returns 1.
BOOL ConvertBlockWhitespace(EditCursor* cur, BOOL toTabs);
// BlockSpaceFix and BlockTabFix on their own thread (stack 16384); the
// edit window is told to lay out afresh when done. 0 when the window is
// busy, has no block or the thread cannot start.
BOOL StartBlockWhitespaceThread(EditCursor* cur, BOOL toTabs);

// Converts every line end to CR LF (mode 1) or LF (mode 2; every CR goes).
// The change is not recorded for undo: the undo store starts afresh and
// the buffer stays modified. Returns 1.
BOOL ConvertLineEnds(EditCursor* cur, LONG mode);
// Sets LineEndMode and converts on a thread of its own (stack 16384); the
// buffer's LineEndIsCRLF follows the mode. Text buffers outside hex mode
// only; 0 when refused.
BOOL StartConvertLineEndsThread(EditCursor* cur, LONG mode);

// Translates every byte but CR and LF from the source to the target code
// page in one undo group. A byte without equivalent (0xFF from the system)
// is marked and asked about ("Translate codepage": Yes takes 0xFF, No
// keeps the byte, Cancel stops); Ctrl held at the start asks nothing and
// keeps such bytes, Ctrl held at a Yes asks no further and takes 0xFF
// from then on. 0 for a missing window or an unknown code page.
BOOL TranslateCodepage(EditCursor* cur, LONG source, LONG target);
// Translates on a thread of its own (stack 32768) as the request says.
BOOL StartTranslateCodepageThread(const TranslateRequest& request);
// The translate command: the translation dialog, then the thread.
BOOL TranslateCodepageCommand(EditCursor* cur);

// The thread bodies.
void BlockSpaceFixThread(LONG mWnd, LONG eWnd);
void BlockTabFixThread(LONG mWnd, LONG eWnd);
void ConvertLineEndsThread(LONG mWnd, LONG eWnd);
void TranslateCodepageThread(TranslateRequest request);

// Progress of n steps as a percentage, in 64 bits; -1 when there is
// nothing to count (n 0).
LONG PercentOf(int64_t done, int64_t n);

} // namespace qp
