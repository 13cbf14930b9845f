// The editing state of one edit window over the buffer it shows: cursor,
// top of the window, block, bookmarks and position stack, and the flags
// with which background operations and the window code coordinate.
#pragma once
#include <atomic>
#include "os2/types.h"

constexpr int kPositionSlots = 50;
constexpr int kBookmarkSlots = 10;      // slots 0-9; the stack uses 10-49
constexpr int kStackSlots = kPositionSlots - kBookmarkSlots;
constexpr LONG kNoBuffer = 20;

// One saved position: a bookmark (slots 0-9) or a stack entry (10-49).
struct PositionSlot {
    LONG valid = 0;
    LONG topLine = 0;
    LONG column = 0;
    LONG line = 0;
    LONG offset = 0;
    LONG hScroll = 0;
};

// A block end: column, line and offset, -1 each when there is no block.
struct BlockPoint {
    LONG column = -1;
    LONG line = -1;
    LONG offset = -1;
};

struct EditCursor {
    LONG mWnd = 0;
    LONG eWnd = 0;
    LONG eBuf = kNoBuffer;
    LONG Hexedit = 0;
    LONG BlockHidden = 0;
    LONG SortBlockOnly = 0;
    // Busy flags: each written by the worker thread that runs the operation
    // (or cleared by Esc on the window thread), read by the command routing.
    std::atomic<LONG> SearchRunning{0};
    LONG HintShown = 0;
    std::atomic<LONG> SortBusy{0};
    std::atomic<LONG> Busy{0};
    LONG ScrolledV = 0;
    LONG ScrolledH = 0;
    LONG MenuUpdate = 0;
    std::atomic<LONG> Reflowing{0};
    LONG ScrollOnly = 0;
    LONG AfterBackspace = 0;
    LONG RedrawPending = 0;
    LONG RedrawLine = -1;
    std::atomic<LONG> SortRunning{0};
    LONG TopOffset = 0;
    LONG TopLine = 1;
    LONG HScroll = 0;
    LONG MarkedCount = 0;
    LONG LastMarked = 0;
    LONG JumpLine = 0;
    void* ColumnData = nullptr;     // lifted column block, from qp::Allocate
    LONG StripTrailing = 0;
    LONG AnchorColumn = 0;
    LONG AnchorOffset = 0;
    LONG AnchorLine = 0;
    LONG CursorOffset = 0;
    LONG DragOrigin = 0;
    LONG LineStart = 0;
    LONG CursorLine = 1;
    LONG CursorColumn = 1;
    BlockPoint BlockBegin;
    BlockPoint BlockEnd;
    PositionSlot Positions[kPositionSlots];

    LONG FirstWordSplit = 0;        // a blank was typed into the first word
    LONG PointerPlacing = 0;        // SetCursorFromPoint runs
    LONG DragExtending = 0;         // a drag extends the block
    LONG ShiftStart = 0;            // Shift click on an empty block
    LONG PMCursorShown = 0;         // the window code's PM cursor state
    LONG FoundText = 0;             // the found text (FoundTextLength bytes at the cursor) is highlighted
    LONG CursorMark = 0;            // the painter marks the cursor's character in the highlight colours
    LONG CursorMarkLine = 0;        // the line the cursor mark was last painted on
    LONG RulerColumn = 0;           // column of the vertical ruler

    // Ours: depth of this window's position stack, 0 to 40. Kept per edit
    // window so that a load in another window cannot cut a running
    // operation's stack short.
    LONG StackDepth = 0;
    // Block marking is on: set by BeginBlock, cleared by EndBlock and by a
    // cut; while set, every movement extends the block.
    LONG BlockMarking = 0;
    // A keyboard macro replays into this window: set when the replay
    // starts, cleared when it ends; read by the status line and the load.
    std::atomic<LONG> MacroPlaying{0};
    LONG ColumnDataSize = 0;        // bytes allocated for ColumnData
    LONG ColumnDataWidth = 0;       // the lifted block's width and lines
    LONG ColumnDataLines = 0;
    LONG SavedMarkedCount = 0;      // MarkedCount when the marks were saved
};

// Puts the cursor at the start of a text. Keeps mWnd, eWnd, eBuf,
// MarkedCount, LastMarked, JumpLine and ColumnData.
void ResetEditCursor(EditCursor* cur, LONG flag = 0);

// True when the cursor has a block with two different ends.
inline bool HasBlock(const EditCursor* cur) {
    return cur->BlockBegin.offset >= 0 && cur->BlockEnd.offset >= 0 &&
           cur->BlockBegin.offset != cur->BlockEnd.offset;
}

// Removes the block: all six block fields -1.
void ClearBlock(EditCursor* cur);
