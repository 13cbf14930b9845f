// The demo's settings notebook: a page with a multi-line entry field and a
// page with a value set of colour cells framed by the dialog-control
// library's shaded box and radio buttons. Page turns and chosen colours
// go into the demo's log.
#include "tests/os2/dialogs/demo/DemoDialog.h"
#include <string>

namespace demo {

namespace {

constexpr ULONG kTextPage = 1100, kColourPage = 1200;
constexpr USHORT kColours = 1201, kForeground = 1202;
constexpr SHORT kTabCx = 80, kTabCy = 24;  // the major tabs' size, set here
// Where the notebook puts its first major tab: this far below its top edge.
constexpr LONG kFirstTabGap = 6;

struct PageSpec {
    ULONG dialog;
    const char* tab;
    const char* status;
};
const PageSpec kPages[] = {{kTextPage, "Text", "A multi-line entry field"}, {kColourPage, "Colours", "A value set and radio buttons"}};

MRESULT EXPENTRY PageDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        if (HWND cells = WinWindowFromID(hwnd, kColours)) {
            for (USHORT c = 1; c <= 8; ++c) WinSendMsg(cells, VM_SETITEM, MPFROM2SHORT(1, c), MPFROMLONG(c - 1));
            (void)WinCheckButton(hwnd, kForeground, 1);
        }
        return MRFROMLONG(FALSE);
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kColours && SHORT2FROMMP(mp1) == VN_SELECT)
            AddToLog("colour: " + std::to_string(SHORT2FROMMP(mp2)));
        return nullptr;
    case WM_COMMAND: {
        // A page's commands belong to the dialog the notebook is in.
        HWND book = WinQueryWindow(hwnd, QW_PARENT);
        return WinSendMsg(WinQueryWindow(book, QW_OWNER), msg, mp1, mp2);
    }
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

std::string TabText(HWND book, ULONG page) {
    char text[32] = {};
    BOOKTEXT bt{text, sizeof(text)};
    WinSendMsg(book, BKM_QUERYTABTEXT, MPFROMLONG(page), MPFROMP(&bt));
    return text;
}

}  // namespace

void FillNotebook(HWND dlg) {
    HWND book = WinWindowFromID(dlg, kNotebook);
    WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(kTabCx, kTabCy), MPFROMSHORT(BKA_MAJORTAB));
    for (const PageSpec& spec : kPages) {
        HWND page = WinLoadDlg(dlg, 0, PageDlgProc, NULLHANDLE, spec.dialog, nullptr);
        ULONG id = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
        WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(spec.tab));
        WinSendMsg(book, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(spec.status));
        WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page));
    }
}

MRESULT OnNotebook(USHORT code, MPARAM mp2) {
    if (code == BKN_PAGESELECTED) {
        auto* psn = static_cast<PPAGESELECTNOTIFY>(PVOIDFROMMP(mp2));
        AddToLog("page: " + TabText(psn->hwndBook, psn->ulPageIdNew));
    }
    return nullptr;
}

bool NotebookTabPoint(HWND dlg, const char* tab, POINTL* at) {
    HWND book = WinWindowFromID(dlg, kNotebook);
    RECTL r;
    WinQueryWindowRect(book, &r);
    int index = 0;
    for (ULONG id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_FIRST, BKA_MAJOR))); id;
         id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR))), ++index) {
        if (TabText(book, id) != tab) continue;
        // Major tabs on the right stack down from the top edge.
        *at = POINTL{r.xRight - kTabCx / 2, r.yTop - kFirstTabGap - index * kTabCy - kTabCy / 2};
        return true;
    }
    return false;
}

}  // namespace demo
