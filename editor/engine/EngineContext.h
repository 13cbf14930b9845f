// Resolving the objects that belong to a cursor or a buffer through the
// process table of main windows. Every lookup checks its indexes and
// returns null for a missing object.
#pragma once
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"
#include "editor/engine/HexView.h"
#include "editor/records/EditWindow.h"
#include "editor/records/MainWindow.h"
#include "editor/records/TextView.h"

inline MainWindow* MainOfSlot(LONG slot) { return MainWindowAt(slot); }

inline MainWindow* MainOf(const EditCursor* cur) { return cur ? MainOfSlot(cur->mWnd) : nullptr; }

// The buffer the cursor shows, or null when none is allocated. Written
// with few branches: every read of a byte goes through here.
inline EditBuffer* BufferOf(const EditCursor* cur) {
    if (__builtin_expect(cur == nullptr, 0)) return nullptr;
    ULONG slot = static_cast<ULONG>(cur->mWnd), index = static_cast<ULONG>(cur->eBuf);
    if (__builtin_expect((slot >= kMainWindowSlots) | (index >= kBuffersPerMain), 0)) return nullptr;
    MainWindow* m = MainWnds[slot];
    if (__builtin_expect(!MainWndAllocated[slot] || !m, 0)) return nullptr;
    return __builtin_expect(m->BufAllocated[index] != 0, 1) ? m->EditBuffers[index] : nullptr;
}

inline TextView* ViewOf(const EditCursor* cur) {
    MainWindow* m = MainOf(cur);
    if (!m || cur->eWnd < 0 || cur->eWnd >= kEditWindowsPerMain) return nullptr;
    return m->TextViews[cur->eWnd];
}

inline EditWindow* WindowOf(const EditCursor* cur) {
    MainWindow* m = MainOf(cur);
    if (!m || cur->eWnd < 0 || cur->eWnd >= kEditWindowsPerMain) return nullptr;
    return m->EditWnds[cur->eWnd];
}

inline HexView* HexOf(const EditCursor* cur) {
    MainWindow* m = MainOf(cur);
    if (!m || cur->eWnd < 0 || cur->eWnd >= kEditWindowsPerMain) return nullptr;
    return m->HexViews[cur->eWnd];
}

// The cursor of the edit window the buffer was created for.
inline EditCursor* CursorOfBuffer(const EditBuffer* buf) {
    MainWindow* m = buf ? MainOfSlot(buf->mWnd) : nullptr;
    if (!m || buf->eWnd < 0 || buf->eWnd >= kEditWindowsPerMain) return nullptr;
    return m->EditCursors[buf->eWnd];
}

inline MainWindow* MainOfBuffer(const EditBuffer* buf) { return buf ? MainOfSlot(buf->mWnd) : nullptr; }

// The edit switches of the cursor's edit window index.
inline EditOptions& OptionsOf(const EditCursor* cur) { return EditOptionsAt(cur ? cur->eWnd : -1); }

// A toolbar is there to refresh: an editor main window with a tool window.
inline bool HasToolbar(const MainWindow* main) { return main && main->MainWnd < kCollectorSlot && main->hWndTool; }

// Visible rows and columns of the cursor's view, at least 1 each.
inline LONG RowsOf(const EditCursor* cur) {
    TextView* v = ViewOf(cur);
    return v && v->Rows > 0 ? v->Rows : 1;
}
inline LONG ColumnsOf(const EditCursor* cur) {
    TextView* v = ViewOf(cur);
    return v && v->Cols > 0 ? v->Cols : 1;
}
