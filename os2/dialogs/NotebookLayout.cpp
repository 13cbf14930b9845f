// Where a notebook puts its page, tabs, status line and page buttons.
#include "os2/dialogs/NotebookLayout.h"
#include <algorithm>

namespace os2::dlg {

namespace {
constexpr LONG kGap = 6;  // between the page and the notebook's own parts
}

// Works by carving: rest starts as the whole rectangle and each part cuts its strip off one edge,
// so the order major tabs, minor tabs, button line, page decides which part gets a corner. PM
// coordinates grow upward, so yBottom is the smaller value and the button line lies at the lower
// edge.
NotebookLayout LayOutNotebook(const RECTL& r, ULONG style, const NotebookSizes& s, bool hasMinorTabs) {
    NotebookLayout l;
    RECTL rest = r;
    // The style bits are tested in this order and the first match wins; with none of them set the
    // major tabs go on the right.
    if (style & BKS_MAJORTABLEFT) {
        l.majors = RECTL{rest.xLeft, rest.yBottom, rest.xLeft + s.majorCx, rest.yTop};
        rest.xLeft += s.majorCx;
    } else if (style & BKS_MAJORTABTOP) {
        l.majorsVertical = false;
        l.majors = RECTL{rest.xLeft, rest.yTop - s.majorCy, rest.xRight, rest.yTop};
        rest.yTop -= s.majorCy;
    } else if (style & BKS_MAJORTABBOTTOM) {
        l.majorsVertical = false;
        l.majors = RECTL{rest.xLeft, rest.yBottom, rest.xRight, rest.yBottom + s.majorCy};
        rest.yBottom += s.majorCy;
    } else {
        l.majors = RECTL{rest.xRight - s.majorCx, rest.yBottom, rest.xRight, rest.yTop};
        rest.xRight -= s.majorCx;
    }
    if (hasMinorTabs) {
        // Minor tabs run across the other edge from the major ones.
        if (l.majorsVertical) {
            l.minors = RECTL{rest.xLeft, rest.yTop - s.minorCy, rest.xRight, rest.yTop};
            rest.yTop -= s.minorCy;
        } else {
            l.minors = RECTL{rest.xLeft, rest.yBottom, rest.xLeft + s.minorCx, rest.yTop};
            rest.xLeft += s.minorCx;
        }
    }
    // With the default 22 pixel buttons the line is 26 high, which leaves 2 pixels below and above
    // each button.
    LONG line = s.buttonCy + 4;
    // The right end allows for both buttons and their gaps: with default sizes prev begins 52
    // pixels from the right edge and the status line stops at 54.
    l.status = RECTL{rest.xLeft + kGap, rest.yBottom + 2, rest.xRight - kGap - 2 * s.buttonCx - 4, rest.yBottom + line - 2};
    l.next = RECTL{rest.xRight - kGap - s.buttonCx, rest.yBottom + 2, rest.xRight - kGap, rest.yBottom + 2 + s.buttonCy};
    l.prev = RECTL{l.next.xLeft - s.buttonCx - 2, l.next.yBottom, l.next.xLeft - 2, l.next.yTop};
    rest.yBottom += line;
    l.page = RECTL{rest.xLeft + kGap, rest.yBottom + kGap, rest.xRight - kGap, rest.yTop - kGap};
    // In a notebook too small for its parts the page collapses to an empty rectangle instead of an
    // inverted one.
    if (l.page.xRight < l.page.xLeft) l.page.xRight = l.page.xLeft;
    if (l.page.yTop < l.page.yBottom) l.page.yTop = l.page.yBottom;
    return l;
}

// Stacked tabs count down from the top: with a strip top of 200 and default sizes, tab 1 spans 142
// to 168.
RECTL MajorTabRect(const NotebookLayout& l, const NotebookSizes& s, int i) {
    if (l.majorsVertical) {
        LONG top = l.majors.yTop - kGap - i * s.majorCy;
        return RECTL{l.majors.xLeft, top - s.majorCy, l.majors.xRight, top};
    }
    LONG left = l.majors.xLeft + kGap + i * s.majorCx;
    return RECTL{left, l.majors.yBottom, left + s.majorCx, l.majors.yTop};
}

// Minor tabs run along the other axis, so the same flag selects the opposite arithmetic from
// MajorTabRect.
RECTL MinorTabRect(const NotebookLayout& l, const NotebookSizes& s, int i) {
    if (l.majorsVertical) {
        LONG left = l.minors.xLeft + kGap + i * s.minorCx;
        return RECTL{left, l.minors.yBottom, left + s.minorCx, l.minors.yTop};
    }
    LONG top = l.minors.yTop - kGap - i * s.minorCy;
    return RECTL{l.minors.xLeft, top - s.minorCy, l.minors.xRight, top};
}

}  // namespace os2::dlg
