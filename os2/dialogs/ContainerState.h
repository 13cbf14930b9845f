// What one container window keeps, and the parts of the control that work
// on it: layout of the views, painting, input and the record messages.
// Everything here runs on the container's own thread (its window
// procedure), so the state takes no lock.
#pragma once
#include "os2/dialogs/ContainerFields.h"
#include "os2/dialogs/ContainerRecords.h"
#include <string>
#include <unordered_map>
#include <vector>

namespace os2::dlg::cnr {

// A rectangle of the content: x to the right and y downwards from the top
// left of everything the view shows (window coordinates come from it by
// the scroll position).
struct Box {
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool Empty() const { return cx <= 0 || cy <= 0; }
    bool Contains(LONG px, LONG py) const { return px >= x && px < x + cx && py >= y && py < y + cy; }
};

// One record as the current view shows it.
struct Slot {
    RecordNode* node = nullptr;
    LONG level = 0;  // depth in the tree view
    Box row;         // all of the record
    Box button;      // the expand/collapse button of a tree parent (empty: none)
    Box icon;        // empty: no picture
    Box text;
};

// A details view column as laid out.
struct Column {
    PFIELDINFO field = nullptr;
    LONG x = 0, cx = 0;
};

struct Layout {
    std::vector<Slot> slots;  // in item order
    std::unordered_map<const RecordNode*, size_t> index;
    std::vector<Column> columns;
    LONG width = 0, height = 0;  // of the content
};

struct Container {
    HWND hwnd = 0;
    RecordStore records;
    FieldStore fields;
    CNRINFO info{};
    RecordNode* cursor = nullptr;   // the record with CRA_CURSORED
    RecordNode* anchor = nullptr;   // start of a Shift selection (CCS_EXTENDSEL)
    bool sourceEmphasis = false;    // CRA_SOURCE on the container itself
    LONG scrollX = 0, scrollY = 0;  // content pixels scrolled out at the left and top
    Layout layout;
    bool layoutStale = true;
    HWND vscroll = 0, hscroll = 0;
    LONG lineHeight = 16;
    bool fontMeasured = false;
    bool fontChosen = false;  // `font` and `hasFont` follow PP_FONTNAMESIZE
    bool hasFont = false;
    FATTRS font{};
    int busy = 0;            // window procedure calls running on this state
    bool destroyed = false;  // WM_DESTROY came; the state goes when busy drops to 0

    ULONG Style() const { return WinQueryWindowULong(hwnd, QWL_STYLE); }
    bool Mini() const { return Style() & CCS_MINIRECORDCORE; }
    bool SingleSel() const { return !(Style() & (CCS_MULTIPLESEL | CCS_EXTENDSEL)); }
    ULONG Attr() const { return info.flWindowAttr; }
};

// ---------------------------------------------------------------- views (ContainerLayout.cpp)
// The view in use: CV_TREE, CV_DETAIL, CV_ICON, CV_NAME or CV_TEXT.
ULONG CurrentView(const Container& c);
// The text a record shows in the current view (null: none).
const char* RecordText(const Container& c, const RecordNode& n, ULONG view);
// Whether records show their icon or bitmap in the current view.
bool ShowsPictures(const Container& c);
SIZEL PictureSize(const Container& c);
SIZEL TreeButtonSize(const Container& c);
// Lays out the current view when something changed since the last time.
void EnsureLayout(Container& c);
// Measures a record again after its text changed and repaints it where it
// is; false when the others have to move too (then nothing changed).
bool RefreshSlot(Container& c, RecordNode* n);
// Marks the layout stale and repaints the records.
void Relayout(Container& c);
// The parts of the window (window coordinates).
RECTL TitleArea(Container& c);
RECTL HeaderArea(Container& c);
RECTL RowsArea(Container& c);
RECTL ToWindow(Container& c, const Box& b);
// Content coordinates of a window point in the rows area.
POINTL ToContent(Container& c, POINTL window);
const Slot* SlotOf(Container& c, const RecordNode* n);
// The slot under a window point (null: none); `onButton` tells whether the
// point is on its tree button.
const Slot* SlotAt(Container& c, POINTL window, bool* onButton);
void InvalidateSlot(Container& c, const RecordNode* n);
// Scrolls by pixels (clamped) and notifies CN_SCROLL; false when it did not move.
bool ScrollBy(Container& c, LONG dx, LONG dy);
void ScrollIntoView(Container& c, const RecordNode* n);
void UpdateScrollBars(Container& c);
void PlaceScrollBars(Container& c);

// ---------------------------------------------------------------- font (ContainerFont.cpp)
// Selects the container's font into a presentation space of the container.
void UseContainerFont(Container& c, HPS hps);
// Takes it out again before the presentation space is released.
void DropContainerFont(Container& c, HPS hps);

// ---------------------------------------------------------------- painting (ContainerPaint.cpp)
MRESULT OnPaint(Container& c);

// ---------------------------------------------------------------- notifications and emphasis (ContainerEmphasis.cpp)
// Sends WM_CONTROL (id, code) with mp2 to the owner; its answer.
MRESULT Notify(Container& c, USHORT code, MPARAM mp2);
// Sets or clears emphasis bits of a record (single selection keeps one
// selected record, CRA_CURSORED one cursor) and notifies CN_EMPHASIS for
// every record that changed. False for a record that is not inserted.
bool SetEmphasis(Container& c, RecordNode* n, bool on, ULONG mask);
// Moves the cursor to a record; in single selection the selection follows.
void MoveCursor(Container& c, RecordNode* n, bool select);
// Expands or collapses a tree parent, notifying when its state changes.
void SetExpanded(Container& c, RecordNode* n, bool expand);
bool IsExpanded(const RecordNode& n);
// What a record loses when it leaves the container (cursor, anchor).
void Forget(Container& c, const std::vector<RecordNode*>& gone);

// ---------------------------------------------------------------- input (ContainerInput.cpp)
MRESULT OnChar(Container& c, MPARAM mp1, MPARAM mp2);
MRESULT OnButtonDown(Container& c, MPARAM mp1, bool dbl);
MRESULT OnContextMenu(Container& c, MPARAM mp1, MPARAM mp2);
MRESULT OnBeginDrag(Container& c, MPARAM mp1);
MRESULT OnScrollBar(Container& c, bool vertical, MPARAM mp2);

// ---------------------------------------------------------------- record messages (ContainerMessages.cpp)
MRESULT RecordMessage(Container& c, ULONG msg, MPARAM mp1, MPARAM mp2);
// ---------------------------------------------------------------- column messages and CNRINFO (ContainerInfo.cpp)
MRESULT InfoMessage(Container& c, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace os2::dlg::cnr
