// The container control (WC_CONTAINER, "#37"): its window procedure, which
// hands every message to the part of the control that does it, and the
// life of a container's state.
#include "os2/pm/WindowSystem.h"
#include "os2/dialogs/ContainerState.h"
#include "os2/pmdlg.h"
#include "os2/pmdrag.h"

namespace os2::dlg::cnr {

namespace {

// Window word 0 stays the program's (QWL_USER); the state sits behind it.
constexpr LONG kStateWord = 4;

Container* StateOf(HWND h) { return static_cast<Container*>(WinQueryWindowPtr(h, kStateWord)); }

// Keeps a container's state alive while its procedure runs: a container
// destroyed from inside one of its own notifications goes when the
// outermost call returns.
class Busy {
public:
    explicit Busy(Container* c) : c_(c) { ++c_->busy; }
    ~Busy() {
        if (--c_->busy == 0 && c_->destroyed) delete c_;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    Container* c_;
};

MRESULT OnCreate(HWND h) {
    auto* c = new Container;
    c->hwnd = h;
    c->info.cb = sizeof(CNRINFO);
    c->info.flWindowAttr = CV_ICON;
    WinSetWindowPtr(h, kStateWord, c);
    PlaceScrollBars(*c);
    return MRFROMLONG(FALSE);
}

MRESULT OnDestroy(Container& c) {
    // Every record and column goes with the container.
    c.destroyed = true;
    c.cursor = c.anchor = nullptr;
    c.layout = Layout{};
    c.records.FreeAll();
    c.fields.FreeAll();
    WinSetWindowPtr(c.hwnd, kStateWord, nullptr);
    return nullptr;
}

MRESULT OnFocus(Container& c, MPARAM mp2) {
    bool gained = SHORT1FROMMP(mp2) != 0;
    if (c.cursor) InvalidateSlot(c, c.cursor);
    Notify(c, gained ? CN_SETFOCUS : CN_KILLFOCUS, MPVOID);
    return nullptr;
}

MRESULT OnSize(Container& c) {
    PlaceScrollBars(c);
    Relayout(c);
    return nullptr;
}

MRESULT OnDrag(Container& c, ULONG msg, MPARAM mp1) {
    auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    CNRDRAGINFO di{info, nullptr};
    if (info) {
        // The drop point is on the desktop; the owner gets the record under it.
        POINTL p{info->xDrop, info->yDrop};
        WinMapWindowPoints(HWND_DESKTOP, c.hwnd, &p, 1);
        bool onButton;
        if (const Slot* s = SlotAt(c, p, &onButton)) di.pRecord = s->node->rec;
    }
    USHORT code = msg == DM_DRAGOVER ? CN_DRAGOVER : msg == DM_DRAGLEAVE ? CN_DRAGLEAVE : msg == DM_DROP ? CN_DROP : CN_DROPHELP;
    MRESULT r = Notify(c, code, &di);
    return msg == DM_DRAGOVER ? r : nullptr;
}

MRESULT OnHelp(Container& c, MPARAM mp1, MPARAM mp2) {
    Notify(c, CN_HELP, c.cursor ? c.cursor->rec : nullptr);
    if (c.destroyed) return nullptr;
    return WinDefWindowProc(c.hwnd, WM_HELP, mp1, mp2);
}

MRESULT Dispatch(Container& c, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_DESTROY: return OnDestroy(c);
    case WM_PAINT: return OnPaint(c);
    case WM_SIZE: return OnSize(c);
    case WM_CHAR: return OnChar(c, mp1, mp2);
    case WM_BUTTON1DOWN: return OnButtonDown(c, mp1, false);
    case WM_BUTTON1DBLCLK: return OnButtonDown(c, mp1, true);
    case WM_CONTEXTMENU: return OnContextMenu(c, mp1, mp2);
    case WM_BEGINDRAG: return OnBeginDrag(c, mp1);
    case WM_SETFOCUS: return OnFocus(c, mp2);
    case WM_VSCROLL: return OnScrollBar(c, true, mp2);
    case WM_HSCROLL: return OnScrollBar(c, false, mp2);
    case WM_HELP: return OnHelp(c, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case DM_DRAGOVER:
    case DM_DRAGLEAVE:
    case DM_DROP:
    case DM_DROPHELP: return OnDrag(c, msg, mp1);
    case WM_PRESPARAMCHANGED:
        // A new font changes every record's size.
        c.fontMeasured = c.fontChosen = false;
        c.records.ForgetMeasurements();
        Relayout(c);
        return WinDefWindowProc(c.hwnd, msg, mp1, mp2);
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE: WinInvalidateRect(c.hwnd, nullptr, FALSE); return WinDefWindowProc(c.hwnd, msg, mp1, mp2);
    case CM_QUERYCNRINFO:
    case CM_SETCNRINFO:
    case CM_ALLOCDETAILFIELDINFO:
    case CM_INSERTDETAILFIELDINFO:
    case CM_REMOVEDETAILFIELDINFO:
    case CM_FREEDETAILFIELDINFO:
    case CM_QUERYDETAILFIELDINFO:
    case CM_INVALIDATEDETAILFIELDINFO: return InfoMessage(c, msg, mp1, mp2);
    default:
        if (msg >= CM_ALLOCDETAILFIELDINFO && msg <= CM_MOVETREE) return RecordMessage(c, msg, mp1, mp2);
        return WinDefWindowProc(c.hwnd, msg, mp1, mp2);
    }
}

}  // namespace

MRESULT EXPENTRY ContainerWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) return OnCreate(h);
    Container* c = StateOf(h);
    if (!c) return WinDefWindowProc(h, msg, mp1, mp2);
    Busy busy(c);
    return Dispatch(*c, msg, mp1, mp2);
}

namespace {
const bool registered = [] {
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("#37", ContainerWndProc, CS_PARENTCLIP | CS_SYNCPAINT | CS_SIZEREDRAW, 8);
    return true;
}();
}  // namespace

}  // namespace os2::dlg::cnr
