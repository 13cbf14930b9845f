// Resetting a cursor to the start of a text and removing its block.
#include "editor/engine/EditCursor.h"

void ResetEditCursor(EditCursor* cur, LONG) {
    if (!cur) return;
    cur->CursorLine = cur->CursorColumn = cur->TopLine = 1;
    cur->CursorOffset = cur->TopOffset = cur->LineStart = cur->DragOrigin = cur->HScroll = 0;
    cur->RedrawLine = -1;
    ClearBlock(cur);
    cur->Hexedit = cur->BlockHidden = cur->SortBlockOnly = cur->HintShown = 0;
    cur->SearchRunning = 0;
    cur->SortBusy = 0;
    cur->Busy = 0;
    cur->Reflowing = 0;
    cur->SortRunning = 0;
    cur->ScrolledV = cur->ScrolledH = cur->MenuUpdate = cur->ScrollOnly = 0;
    cur->AfterBackspace = cur->RedrawPending = cur->StripTrailing = 0;
    cur->AnchorColumn = cur->AnchorOffset = cur->AnchorLine = 0;
    cur->FirstWordSplit = cur->PointerPlacing = cur->DragExtending = cur->ShiftStart = 0;
    cur->PMCursorShown = cur->FoundText = cur->CursorMark = 0;
    // Slots and StackDepth are reset together, or the depth would count entries that are no longer
    // valid.
    for (PositionSlot& s : cur->Positions) s = PositionSlot{};
    cur->StackDepth = 0;
}

void ClearBlock(EditCursor* cur) {
    cur->BlockBegin = BlockPoint{};
    cur->BlockEnd = BlockPoint{};
}
