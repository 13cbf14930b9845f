// Sort: the lines of the text, or of the block, sorted into a work file
// with the extension ".srt" beside the buffer's file, which is then loaded
// into the buffer in place of the old text (the edited file stays as it
// was; the buffer's name becomes the work file's). The order is fixed when
// the sort starts: the key (whole lines, or the bytes under a column
// block), the case rule and the direction. Keys are compared in full,
// without their line ends; equal keys keep their order. Any failure stops
// the sort with a message and leaves the buffer as it was; Esc (clearing
// SortRunning) stops it before the reload.
#pragma once
#include <functional>
#include <string_view>
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

namespace qp {

// How lines are ordered.
struct SortOrder {
    bool caseSensitive = true;  // otherwise letters compare as upper case
    bool ascending = true;
    bool columnKey = false;     // the key is the bytes from keyOffset
    LONG keyOffset = 0;         // byte offset of the key in the line
    LONG keyLength = 0;
};

// The key of a line (its content without the line end); empty where the
// line holds no key bytes.
std::string_view SortKeyOf(std::string_view line, const SortOrder& order);
// Negative, 0 or positive as line a sorts before, with or after line b.
int CompareSortLines(std::string_view a, std::string_view b, const SortOrder& order);

// What the sort asks of the window side. Each may be left empty.
struct SortNotices {
    // The question before the buffer's text is replaced: 0 cancels the
    // reload, 1 goes on. Empty: a modified buffer is asked about with
    // QuerySaveBuffer and saved on Yes.
    std::function<LONG(LONG mWnd, LONG eWnd, LONG eBuf)> querySaveOnClose;
    // Told at each stage: "copied", "sorted", "written", "reloaded".
    std::function<void(const char* stage)> stage;
};
SortNotices& SortThreadNotices();

// Starts the sort of edit window eWnd's buffer on a thread of its own
// (stack 81920) with the order of the settings. SortBusy is raised here
// and cleared by the thread as it ends; 0 when the window is busy or the
// thread cannot start.
BOOL StartSortThread(EditCursor* cur, LONG eWnd);
// The thread body.
void SortThread(LONG mWnd, LONG eWnd);

// SortText (and with blockOnly its Blocks-menu form, which needs a block):
// the Sort dialog, then the sort.
BOOL SortCommand(EditCursor* cur, BOOL blockOnly);

} // namespace qp
