// Where a notebook puts its parts: the page, the strips of major and minor
// tabs, the status line and the two page buttons. Pure geometry of the
// notebook's rectangle, its style and the sizes BKM_SETDIMENSIONS gives.
#pragma once
#include "os2/pmnotebook.h"

namespace os2::dlg {

struct NotebookSizes {
    LONG majorCx = 84, majorCy = 26;   // a major tab
    LONG minorCx = 64, minorCy = 22;   // a minor tab
    LONG buttonCx = 22, buttonCy = 22; // a page button
};

struct NotebookLayout {
    RECTL page{};      // where the page window goes
    RECTL majors{};    // the strip of major tabs
    RECTL minors{};    // the strip of minor tabs (empty without minor pages)
    RECTL status{};    // the status line
    RECTL prev{}, next{};  // the page buttons
    bool majorsVertical = true;  // tabs stacked (right or left) or side by side (top or bottom)
};

// The layout of a notebook of rectangle r (window coordinates).
NotebookLayout LayOutNotebook(const RECTL& r, ULONG style, const NotebookSizes& s, bool hasMinorTabs);
// The rectangle of major tab i (from 0) in its strip, and of minor tab i.
RECTL MajorTabRect(const NotebookLayout& l, const NotebookSizes& s, int i);
RECTL MinorTabRect(const NotebookLayout& l, const NotebookSizes& s, int i);

}  // namespace os2::dlg
