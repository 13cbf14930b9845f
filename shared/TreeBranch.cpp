// CountDirs, CountSubDirs, SelectTreeRecord and ScrollTreeBranch: the
// records of a branch of a pane's tree container counted, and a tree record
// selected and its branch scrolled into view.
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "tarncore/TreeRecord.h"
#include <algorithm>

extern "C" TreeRecord* APIENTRY SearchTree(HWND hwndTree, PCSZ pszPath);
extern "C" ULONG APIENTRY CountSubDirs(DirWndData* pdwd, DriveInfo* pdi, TreeRecord* prec, ULONG count, BOOL fRecurse);
extern "C" void APIENTRY ScrollTreeBranch(DirWndData* pdwd, DriveInfo* pdi, TreeRecord* prec, BOOL fCount);

namespace tw {
namespace {

// The container answers -1 on an error. Turning that into nullptr lets callers end their loops
// with a single test.
TreeRecord* Related(HWND tree, TreeRecord* rec, USHORT how) {
    MRESULT r = WinSendMsg(tree, CM_QUERYRECORD, MPFROMP(rec), MPFROM2SHORT(how, CMA_ITEMORDER));
    auto* found = static_cast<TreeRecord*>(PVOIDFROMMR(r));
    return found == reinterpret_cast<TreeRecord*>(-1) ? nullptr : found;
}

// The children of a record, without the stand-ins of branches not read yet.
template <class F> void ForEachChild(HWND tree, TreeRecord* rec, F f) {
    // The next sibling is asked for only after f has returned, so f must leave child in the
    // container. Placeholders are passed over without ending the walk, while a false from f ends
    // it.
    for (TreeRecord* child = Related(tree, rec, CMA_FIRSTCHILD); child; child = Related(tree, child, CMA_NEXT))
        if (!child->fPlaceholder && !f(child)) return;
}

}  // namespace
}  // namespace tw

using namespace tw;

// Adds to the count passed in and returns the new total, so one running number goes through the
// recursion. With fRecurse FALSE only direct children are counted. When fCountStopped is set,
// every level ends after its current child and the partial total is returned.
extern "C" ULONG APIENTRY CountSubDirs(DirWndData* pdwd, DriveInfo* pdi, TreeRecord* prec, ULONG count, BOOL fRecurse) {
    if (!pdwd || !pdi || !prec) return count;
    ForEachChild(pdwd->hwndTree, prec, [&](TreeRecord* child) {
        ++count;
        if (fRecurse) count = CountSubDirs(pdwd, pdi, child, count, TRUE);
        DosSleep(0);
        return !pdi->fCountStopped;
    });
    return count;
}

extern "C" ULONG APIENTRY CountDirs(DirWndData* pdwd, DriveInfo* pdi) {
    if (!pdwd || !pdi) return 0;
    TreeRecord* rec = SearchTree(pdwd->hwndTree, pdi->szCurPath);
    if (!rec) return 0;
    // The record itself counts as 1. With children A and B, and one child under A, the count runs
    // 1, then 2 for A, 3 for its child and 4 for B. A path not found in the tree gives 0.
    ULONG count = 1;
    ForEachChild(pdwd->hwndTree, rec, [&](TreeRecord* child) {
        count = CountSubDirs(pdwd, pdi, child, count + 1, TRUE);
        DosSleep(0);
        return !pdi->fCountStopped;
    });
    return count;
}

extern "C" void APIENTRY SelectTreeRecord(DirWndData* pdwd, DriveInfo* pdi, TreeRecord* prec) {
    IniData* ini = Ini();
    WndData* wnd = Wnd();
    if (!pdwd || !pdi || !prec) return;
    if (ini && ini->fExpandTreeOnSelect) {
        WinSendMsg(pdwd->hwndTree, CM_EXPANDTREE, MPFROMP(prec), MPVOID);
        auto* root = TwDeref<TreeRecord>(pdi->refRootRecord);
        // When the parent is the root record, no ancestor is expanded; for deeper records each one
        // up to the top is, so that the record can be shown.
        if (prec->parent != root)
            for (TreeRecord* up = prec->parent; up; up = up->parent) WinSendMsg(pdwd->hwndTree, CM_EXPANDTREE, MPFROMP(up), MPVOID);
    }
    // The branch is scrolled after the expansion, which moves rows, and with fCount FALSE, so its
    // children are not counted.
    if (wnd && wnd->hwndBubble2 != wnd->hwndFocus) ScrollTreeBranch(pdwd, pdi, prec, FALSE);
    pdwd->refTreeRec = pdwd->refTreeRec2 = TwBlockRef(prec);
    // The record's text field holds at most its own size.
    if (pdwd->szPathText[0])
        if (auto* marked = TwDeref<TreeRecord>(pdwd->refTreeRecSel)) CopyText(marked->szText, pdwd->szPathText);
    pdi->fSelClear = 0;
}

extern "C" void APIENTRY ScrollTreeBranch(DirWndData* pdwd, DriveInfo* pdi, TreeRecord* prec, BOOL fCount) {
    IniData* ini = Ini();
    if (!pdwd || !pdi || !prec) return;
    // Set after the null checks and cleared on the last line, with no return between, so the flag
    // covers every message sent to the container here.
    pdwd->fTreeScrolling = 1;
    HWND tree = pdwd->hwndTree;
    bool counting = fCount && ini && ini->fCountChildrenOnScroll;
    LONG n = 0;
    // n stays 0 when not counting, and the formulas below then make room for the record alone.
    if (counting) ForEachChild(tree, prec, [&](TreeRecord*) { return ++n, true; });
    CNRINFO info{};
    WinSendMsg(tree, CM_QUERYCNRINFO, MPFROMP(&info), MPFROMSHORT(sizeof info));
    pdwd->flCnrWindowAttr = info.flWindowAttr;
    // In icon view the rectangle covers the text only, in other views text and icon.
    QUERYRECORDRECT query{sizeof query, reinterpret_cast<PRECORDCORE>(prec), FALSE,
                          (info.flWindowAttr & CV_ICON) ? ULONG(CMA_TEXT) : ULONG(CMA_TEXT | CMA_ICON)};
    RECTL rec{}, view{};
    WinSendMsg(tree, CM_QUERYRECORDRECT, MPFROMP(&rec), MPFROMP(&query));
    WinSendMsg(tree, CM_QUERYVIEWPORTRECT, MPFROMP(&view), MPFROM2SHORT(CMA_WINDOW, FALSE));
    LONG h = rec.yTop - rec.yBottom;
    bool wanted = (pdwd->fScrollTree || (ini && ini->fScrollTreeOnSelect)) && pdi->ulDirs != 1;
    if (wanted) {
        LONG amount;
        bool inside = rec.yBottom >= view.yBottom && rec.yTop <= view.yTop;
        // With row height 20, view top 400 and a record from 100 to 120: 3 counted children need 4
        // * 20 = 80, less than 100, so nothing moves. 10 children give the smaller of 400 - 40 -
        // 120 = 240 and 12 * 20 - 100 = 140, so 140. The first term is a cap that keeps two row
        // heights free above the record, even for a long branch. The root, or a record outside the
        // view when not counting, takes that first term directly.
        if (prec == TwDeref<TreeRecord>(pdi->refRootRecord) || (!counting && !inside))
            amount = view.yTop - rec.yTop - 2 * h;
        else if ((n + 1) * h < rec.yBottom && view.yTop >= rec.yTop)
            amount = 0;
        else
            amount = std::min(view.yTop - 2 * h - rec.yTop, (n + 2) * h - rec.yBottom);
        if (amount) WinSendMsg(tree, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(amount));
        // A record with its left edge at 30 gives -50, the distance to a left margin of 80; from
        // 80 on there is no horizontal scroll.
        if (rec.xLeft < 80) WinSendMsg(tree, CM_SCROLLWINDOW, MPFROMSHORT(CMA_HORIZONTAL), MPFROMLONG(rec.xLeft - 80));
    }
    pdwd->fTreeScrolling = 0;
}
