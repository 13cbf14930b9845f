// The container's settings (CNRINFO) and the details view's columns.
#include "os2/dialogs/ContainerState.h"
#include <algorithm>
#include <cstring>

namespace os2::dlg::cnr {

namespace {

// Returns the number of bytes copied. A caller with a shorter buffer gets the leading part of
// CNRINFO, and a size larger than the structure is cut to it.
MRESULT QueryCnrInfo(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* out = static_cast<PCNRINFO>(PVOIDFROMMP(mp1));
    ULONG cb = std::min<ULONG>(SHORT1FROMMP(mp2), sizeof(CNRINFO));
    if (!out || !cb) return MRFROMLONG(0);
    // A copy, so that the counts taken from the stores go to the caller without being written into
    // c.info.
    CNRINFO info = c.info;
    info.cb = sizeof(CNRINFO);
    info.cRecords = c.records.InsertedCount();
    info.cFields = ULONG(c.fields.Columns().size());
    std::memcpy(out, &info, cb);
    return MRFROMLONG(cb);
}

// Only the members named in the mask are taken over. The record and field counts are not among
// them, since QueryCnrInfo works them out each time.
MRESULT SetCnrInfo(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* in = static_cast<const CNRINFO*>(PVOIDFROMMP(mp1));
    ULONG mask = LONGFROMMP(mp2);
    if (!in) return MRFROMLONG(FALSE);
    CNRINFO& i = c.info;
    // Read before the assignments, because `i` refers to c.info itself and the old values are gone
    // afterwards.
    ULONG oldView = CurrentView(c), oldAttr = i.flWindowAttr;
    if (mask & CMA_CNRTITLE) i.pszCnrTitle = in->pszCnrTitle;
    if (mask & CMA_DELTA) i.cDelta = in->cDelta;
    if (mask & CMA_FLWINDOWATTR) i.flWindowAttr = in->flWindowAttr;
    if (mask & CMA_LINESPACING) i.cyLineSpacing = in->cyLineSpacing;
    if (mask & CMA_PFIELDINFOLAST) i.pFieldInfoLast = in->pFieldInfoLast;
    if (mask & CMA_PFIELDINFOOBJECT) i.pFieldInfoObject = in->pFieldInfoObject;
    if (mask & CMA_PSORTRECORD) i.pSortRecord = in->pSortRecord;
    if (mask & CMA_XVERTSPLITBAR) i.xVertSplitbar = in->xVertSplitbar;
    if (mask & CMA_SLBITMAPORICON) i.slBitmapOrIcon = in->slBitmapOrIcon;
    if (mask & CMA_SLTREEBITMAPORICON) i.slTreeBitmapOrIcon = in->slTreeBitmapOrIcon;
    if (mask & CMA_TREEICON) { i.hptrExpanded = in->hptrExpanded; i.hptrCollapsed = in->hptrCollapsed; }
    if (mask & CMA_TREEBITMAP) { i.hbmExpanded = in->hbmExpanded; i.hbmCollapsed = in->hbmCollapsed; }
    if (mask & CMA_CXTREEINDENT) i.cxTreeIndent = in->cxTreeIndent;
    if (mask & CMA_CXTREELINE) i.cxTreeLine = in->cxTreeLine;
    if (mask & CMA_PTLORIGIN) {
        i.ptlOrigin = in->ptlOrigin;
        // Only x moves the view here, and a negative origin is held at 0.
        c.scrollX = std::max<LONG>(0, in->ptlOrigin.x);
    }
    // Another view shows other texts: measure again and start at the top.
    if (CurrentView(c) != oldView || ((oldAttr ^ i.flWindowAttr) & (CV_TEXT | CV_NAME | CV_ICON | CV_MINI))) {
        // This runs after the CMA_PTLORIGIN step, so a message that sets an origin and also
        // changes the view ends with both scroll offsets at 0.
        c.records.ForgetMeasurements();
        c.scrollX = c.scrollY = 0;
    }
    PlaceScrollBars(c);
    Relayout(c);
    return MRFROMLONG(TRUE);
}

MRESULT InsertFields(Container& c, MPARAM mp1, MPARAM mp2) {
    auto* fi = static_cast<const FIELDINFOINSERT*>(PVOIDFROMMP(mp2));
    if (!fi) return MRFROMLONG(0);
    ULONG n = c.fields.Insert(static_cast<PFIELDINFO>(PVOIDFROMMP(mp1)), fi->cFieldInfoInsert, fi->pFieldInfoOrder);
    // 0 means the store refused the chain, so measurements and layout stay valid.
    if (n) {
        c.records.ForgetMeasurements();
        // Without fInvalidateFieldInfo the layout is only marked stale, so a program can insert
        // several chains and then send one CM_INVALIDATEDETAILFIELDINFO.
        if (fi->fInvalidateFieldInfo) Relayout(c);
        else c.layoutStale = true;
    }
    return MRFROMLONG(n);
}

MRESULT RemoveFields(Container& c, MPARAM mp1, MPARAM mp2) {
    USHORT count = SHORT1FROMMP(mp2), flags = SHORT2FROMMP(mp2);
    auto* fields = static_cast<PFIELDINFO*>(PVOIDFROMMP(mp1));
    // With count 0 the column list is copied before the removal, because the loop further down
    // still has to know which fields went.
    std::vector<PFIELDINFO> gone = count ? (fields ? std::vector<PFIELDINFO>(fields, fields + count) : std::vector<PFIELDINFO>{}) : c.fields.Columns();
    LONG left = c.fields.Remove(gone.data(), ULONG(gone.size()), flags & CMA_FREE);
    // One pointer that is no column fails the whole request, and neither c.info nor the layout is
    // touched.
    if (left < 0) return MRFROMLONG(-1);
    // With CMA_FREE these fields are already freed. Their addresses may be compared with those in
    // c.info, but nothing may be read through them.
    for (PFIELDINFO f : gone) {
        if (c.info.pFieldInfoLast == f) c.info.pFieldInfoLast = nullptr;
        if (c.info.pFieldInfoObject == f) c.info.pFieldInfoObject = nullptr;
    }
    c.records.ForgetMeasurements();
    if (flags & CMA_INVALIDATE) Relayout(c);
    else c.layoutStale = true;
    return MRFROMLONG(left);
}

}  // namespace

// Results come back in two forms: a pointer for allocate and query, a number for the others.
MRESULT InfoMessage(Container& c, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case CM_QUERYCNRINFO: return QueryCnrInfo(c, mp1, mp2);
    case CM_SETCNRINFO: return SetCnrInfo(c, mp1, mp2);
    // The count is the low 16 bits of mp1, and Allocate sets its own lower limit on it.
    case CM_ALLOCDETAILFIELDINFO: return MRFROMP(c.fields.Allocate(SHORT1FROMMP(mp1)));
    case CM_INSERTDETAILFIELDINFO: return InsertFields(c, mp1, mp2);
    case CM_REMOVEDETAILFIELDINFO: return RemoveFields(c, mp1, mp2);
    case CM_FREEDETAILFIELDINFO:
        return MRFROMLONG(c.fields.Free(static_cast<PFIELDINFO*>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2)));
    case CM_QUERYDETAILFIELDINFO:
        return MRFROMP(c.fields.Query(static_cast<PFIELDINFO>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2)));
    case CM_INVALIDATEDETAILFIELDINFO:
        // The program may have changed the fields or the data behind them directly, so measured
        // sizes are dropped before the new layout.
        c.records.ForgetMeasurements();
        Relayout(c);
        return MRFROMLONG(TRUE);
    default: return nullptr;
    }
}

}  // namespace os2::dlg::cnr
