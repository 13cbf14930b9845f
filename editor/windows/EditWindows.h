// The edit windows of a main window: creating and destroying them with
// their view and cursor, buffers, opening files into them, making one
// current, the edit frame and its title, the client's messages, layout,
// placement, scroll bars, the PM cursor and the redraw of line ranges.
// Everything here runs on the editor's thread unless a comment says so.
#pragma once
#include <string>
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"
#include "editor/engine/HexView.h"
#include "editor/records/EditWindow.h"
#include "editor/records/MainWindow.h"
#include "editor/records/TextView.h"

// The EditWindow record with its two procedures.
struct EditWindowObject final : EditWindow {
    MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
    MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

// Creation, buffers and opening files.
LONG CreateEditWindow(MainWindow* main, LONG index, LONG persistent);  // the index, or 20
// Tears down what exists of an edit window and frees its objects.
void DestroyEditWindow(MainWindow* main, LONG index);
BOOL CreateBuffer(MainWindow* main, LONG eWnd, LONG eBuf, LONG readOnly);
// Frees a buffer and marks its index free.
void DestroyBuffer(MainWindow* main, LONG eBuf);
LONG FindFreeEditWindow(MainWindow* main, LONG slot);  // 0..19, 20 all used, -1 bad slot
LONG FindFreeBuffer(MainWindow* main, LONG slot);
// The allocated flag of the buffer that received the file, or 0.
LONG OpenNamedFile(MainWindow* main, const std::string& path);
LONG OpenNewFile(MainWindow* main, LONG slot);  // edit window index or -1
// 0 when the user cancelled or there was nothing to reset, else 1.
LONG ResetBuffer(MainWindow* main, LONG eWnd, LONG eBuf);
// The same when the user was already asked about the changes.
LONG ResetBufferAsked(MainWindow* main, LONG eWnd, LONG eBuf, bool asked);
// The checks before a load into the main window (size, sharing, read-only,
// already open): 0 or the refusal's code.
LONG CheckFileBeforeLoad(MainWindow* main, const std::string& path, LONG readOnly);
// Copies the names of the allocated buffers into the open-name list.
void CopyOpenNames(MainWindow* main);
LONG ShowBufferInWindow(EditCursor* cur, LONG eWnd, LONG eBuf);
// Makes edit window w and buffer b current in the main window.
void MakeCurrent(MainWindow* main, LONG w, LONG b);

// The edit window class, frame and titles.
MRESULT EXPENTRY EditWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY EditWndSubProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY EditTitleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL RegisterEditClass(EditWindow* wnd);
BOOL SubclassEditFrame(EditWindow* wnd);
BOOL LoadEditMenus(EditWindow* wnd);
BOOL DestroyEditMenus(EditWindow* wnd);
void AddEditSwitchEntry(EditWindow* wnd);
BOOL CreateEditFrame(EditWindow* wnd, HWND parent);
void SetEditWindowTitle(EditWindow* wnd, LONG slot, LONG eWnd, LONG eBuf, const char* name);
// The title text itself (for the window above and for tests).
std::string EditWindowTitle(LONG slot, LONG eWnd, LONG eBuf, const char* name);

// Layout, placement, scroll bars and the cursor.
void PaintPending(EditWindow* wnd);
void PaintEditWindow(EditWindow* wnd, HWND hwnd);
void RequestEditLayout(EditWindow* wnd);
void LayoutEditWindow(EditWindow* wnd);
void PlaceEditWindow(EditWindow* wnd, BOOL activate);
void SetScrollRanges(EditWindow* wnd);
void SetScrollPositions(EditWindow* wnd);
LONG ScaledScrollPos(EditWindow* wnd);
BOOL CreateEditCursor(EditWindow* wnd);
BOOL PositionCursor(EditWindow* wnd);
// Where the PM cursor stands in the client; FALSE when that lies outside
// the text area (text mode) or the objects are missing.
BOOL CursorPoint(EditWindow* wnd, POINTL* at);
void ShowEditCursor(EditWindow* wnd, BOOL show);
BOOL RefreshEditCursor(EditCursor* cur, LONG eWnd);
void RedrawLines(EditWindow* wnd, LONG from, LONG to);
LONG RedrawBlockChange(EditWindow* wnd);
// The client's scroll-bar messages.
MRESULT OnEditVScroll(EditWindow* wnd, HWND hwnd, MPARAM mp1, MPARAM mp2);
MRESULT OnEditHScroll(EditWindow* wnd, HWND hwnd, MPARAM mp1, MPARAM mp2);

// The objects of an edit window, each null when missing.
struct EditParts {
    MainWindow* main = nullptr;
    TextView* view = nullptr;
    EditCursor* cur = nullptr;
    EditBuffer* buf = nullptr;
    HexView* hex = nullptr;
};
EditParts PartsOf(const EditWindow* wnd);

// The settings the layout computes with, clamped to sane values: the left
// margin in pixels and the longest line.
LONG LeftMarginSetting();
LONG MaxLineLenSetting();
