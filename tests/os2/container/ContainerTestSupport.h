// What the container tests share: an owner window that records the
// container's notifications, and a container with records made from texts.
#pragma once
#include "os2/pm/testkit/PmTestKit.h"
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace cnrtest {

// One WM_CONTROL the owner saw: the notification code and the text of the
// record it named (empty when none), with what the code's data tells.
struct Event {
    USHORT code = 0;
    std::string record;
    ULONG detail = 0;  // CN_EMPHASIS: the changed bits; CN_ENTER: fKey; CN_SCROLL: the pixels
    bool operator==(const Event& o) const { return code == o.code && record == o.record && detail == o.detail; }
};

inline std::mutex& EventsLock() {
    static std::mutex m;
    return m;
}
inline std::vector<Event>& Events() {
    static std::vector<Event> e;
    return e;
}
inline std::vector<Event> TakeEvents() {
    std::lock_guard g(EventsLock());
    auto e = Events();
    Events().clear();
    return e;
}

inline std::string TextOf(PRECORDCORE r) { return r && r->pszIcon ? r->pszIcon : ""; }

inline MRESULT EXPENTRY OwnerProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_CONTROL) return WinDefWindowProc(h, msg, mp1, mp2);
    Event e;
    e.code = SHORT2FROMMP(mp1);
    switch (e.code) {
    case CN_EMPHASIS: {
        auto* n = static_cast<PNOTIFYRECORDEMPHASIS>(PVOIDFROMMP(mp2));
        e.record = TextOf(n->pRecord);
        e.detail = n->fEmphasisMask;
        break;
    }
    case CN_ENTER: {
        auto* n = static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2));
        e.record = TextOf(n->pRecord);
        e.detail = n->fKey;
        break;
    }
    case CN_EXPANDTREE:
    case CN_COLLAPSETREE:
    case CN_CONTEXTMENU:
    case CN_HELP: e.record = TextOf(static_cast<PRECORDCORE>(PVOIDFROMMP(mp2))); break;
    case CN_INITDRAG: e.record = TextOf(static_cast<PCNRDRAGINIT>(PVOIDFROMMP(mp2))->pRecord); break;
    case CN_SCROLL: e.detail = ULONG(static_cast<PNOTIFYSCROLL>(PVOIDFROMMP(mp2))->lScrollInc); break;
    case CN_DRAGOVER: e.record = TextOf(static_cast<PCNRDRAGINFO>(PVOIDFROMMP(mp2))->pRecord); break;
    default: break;
    }
    std::lock_guard g(EventsLock());
    Events().push_back(e);
    return nullptr;
}

inline LONG Send(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) { return LONG(LONGFROMMR(WinSendMsg(h, msg, mp1, mp2))); }
inline PRECORDCORE SendRec(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) {
    return static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(h, msg, mp1, mp2)));
}

// A container of `style` in an owner window on the desktop, driven from the
// PM thread; records get their texts from `texts`, which outlives them.
class Tree {
public:
    explicit Tree(os2::pmtest::PmThread& pm, ULONG style = CCS_MINIRECORDCORE | CCS_SINGLESEL | CCS_READONLY,
                  ULONG attr = CV_TREE | CV_TEXT | CA_TREELINE)
        : pm_(pm) {
        TakeEvents();
        pm_.Run([&] {
            WinRegisterClass(0, "CnrTestOwner", OwnerProc, 0, 0);
            owner = WinCreateWindow(HWND_DESKTOP, "CnrTestOwner", nullptr, WS_VISIBLE, 40, 40, 400, 300, 0, HWND_TOP, 1, nullptr, nullptr);
            cnr = WinCreateWindow(owner, WC_CONTAINER, nullptr, WS_VISIBLE | style, 0, 0, 400, 300, owner, HWND_TOP, 1063, nullptr, nullptr);
            CNRINFO ci{};
            ci.cb = sizeof(ci);
            ci.flWindowAttr = attr;
            Send(cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
        });
    }
    ~Tree() {
        pm_.Run([&] { WinDestroyWindow(owner); });
    }
    // Allocates a record with this text (extra bytes after the record core).
    PRECORDCORE Make(const std::string& text, ULONG extra = 0) {
        auto* r = SendRec(cnr, CM_ALLOCRECORD, MPFROMLONG(extra), MPFROMSHORT(1));
        if (r) {
            texts_.push_back(text);
            r->pszIcon = const_cast<char*>(texts_.back().c_str());
            r->flRecordAttr = CRA_EXPANDED;
        }
        return r;
    }
    // Inserts one record under parent (null: top level) at order; the count answer.
    LONG Insert(PRECORDCORE r, PRECORDCORE parent = nullptr, PRECORDCORE order = reinterpret_cast<PRECORDCORE>(CMA_END)) {
        RECORDINSERT ri{};
        ri.cb = sizeof(ri);
        ri.pRecordOrder = order;
        ri.pRecordParent = parent;
        ri.fInvalidateRecord = TRUE;
        ri.zOrder = CMA_TOP;
        ri.cRecordsInsert = 1;
        return Send(cnr, CM_INSERTRECORD, r, &ri);
    }
    PRECORDCORE Add(const std::string& text, PRECORDCORE parent = nullptr) {
        PRECORDCORE r = Make(text);
        Insert(r, parent);
        return r;
    }
    std::string Query(PRECORDCORE r, USHORT cmd) { return TextOf(SendRec(cnr, CM_QUERYRECORD, r, MPFROM2SHORT(cmd, CMA_ITEMORDER))); }
    // The texts of the records in item order, children in brackets.
    std::string Shape(PRECORDCORE parent = nullptr) {
        std::string out;
        PRECORDCORE r = parent ? SendRec(cnr, CM_QUERYRECORD, parent, MPFROM2SHORT(CMA_FIRSTCHILD, CMA_ITEMORDER))
                               : SendRec(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER));
        for (; r; r = SendRec(cnr, CM_QUERYRECORD, r, MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))) {
            if (!out.empty()) out += " ";
            out += TextOf(r);
            std::string kids = Shape(r);
            if (!kids.empty()) out += "(" + kids + ")";
        }
        return out;
    }
    RECTL RecordRect(PRECORDCORE r, ULONG extent = CMA_TEXT) {
        QUERYRECORDRECT q{sizeof(q), r, FALSE, extent};
        RECTL out{};
        Send(cnr, CM_QUERYRECORDRECT, &out, &q);
        return out;
    }

    HWND owner = 0, cnr = 0;

private:
    os2::pmtest::PmThread& pm_;
    std::deque<std::string> texts_;
};

}  // namespace cnrtest
