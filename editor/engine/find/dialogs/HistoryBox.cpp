/*
 * Puts a procedure of its own in front of a combo box's entry field, so that Delete and the
 * characters of the code-page table are handled before the field sees them, and moves texts
 * between box, list and history. PrepareHistoryBox has to run first: it keeps the field's former
 * procedure, to which CallField hands the other messages. The text itself stays in the box and is
 * read from there each time it is needed.
 */
#include "editor/engine/find/dialogs/HistoryBox.h"

#include <atomic>
#include "os2.h"
#include "os2/pmcombo.h"
#include "editor/records/FindSettings.h"

namespace {

// The entry fields' own procedure (one class for all of them).
std::atomic<PFNWP> gFieldProc{nullptr};

MRESULT CallField(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP proc = gFieldProc.load();
    return proc ? proc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool IsDeleteKey(MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1);
    return (fs & KC_VIRTUALKEY) && !(fs & KC_KEYUP) && SHORT2FROMMP(mp2) == VK_DELETE;
}

// A character the code-page table sends: no scan code, no repeat count.
bool IsTableChar(MPARAM mp1) {
    const USHORT fs = SHORT1FROMMP(mp1);
    return (fs & KC_CHAR) && !(fs & (KC_KEYUP | KC_VIRTUALKEY)) && CHAR3FROMMP(mp1) == 0 && CHAR4FROMMP(mp1) == 0;
}

MRESULT EXPENTRY HistoryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_CHAR && msg != WM_SETFOCUS) return CallField(hwnd, msg, mp1, mp2);
    HWND combo = WinQueryWindow(hwnd, QW_PARENT);
    HWND dialog = WinQueryWindow(combo, QW_PARENT);
    if (msg == WM_SETFOCUS) {
        // Posted, so that the dialog asks for the focus only after this change of focus is
        // complete.
        if (SHORT1FROMMP(mp2)) WinPostMsg(dialog, kHistoryFieldFocused, MPVOID, MPVOID);
        return CallField(hwnd, msg, mp1, mp2);
    }
    const USHORT box = WinQueryWindowUShort(combo, QWS_ID);
    if (IsDeleteKey(mp1, mp2)) {
        WinSendMsg(dialog, kHistoryDeleteKey, MPFROMSHORT(box), MPFROMLONG((SHORT1FROMMP(mp1) & KC_CTRL) ? 1 : 0));
        // TRUE marks the key as used, so the field deletes no character itself.
        return MRFROMLONG(TRUE);
    }
    if (IsTableChar(mp1)) {
        std::string text = HistoryBoxText(dialog, box);
        // At 126 characters one more fits; at 127 the alarm sounds and the text stays.
        if (text.size() < static_cast<size_t>(kHistoryTextMax)) {
            text.push_back(static_cast<char>(SHORT1FROMMP(mp2)));
            SetHistoryBoxText(dialog, box, text, false);
        } else {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
        }
        return MRFROMLONG(TRUE);
    }
    return CallField(hwnd, msg, mp1, mp2);
}

} // namespace

HWND HistoryBoxField(HWND dialog, USHORT box) { return WinWindowFromID(WinWindowFromID(dialog, box), CBID_EDIT); }

void PrepareHistoryBox(HWND dialog, USHORT box) {
    HWND field = HistoryBoxField(dialog, box);
    if (!field) return;
    WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(kHistoryTextMax), MPVOID);
    PFNWP old = WinSubclassWindow(field, HistoryFieldProc);
    // A second call gets HistoryFieldProc back as the old procedure; keeping that would make
    // CallField call itself without end.
    if (old && old != HistoryFieldProc) gFieldProc = old;
}

void FillHistoryBox(HWND dialog, USHORT box, qp::History history, bool withEmpty) {
    WinSendDlgItemMsg(dialog, box, LM_DELETEALL, MPVOID, MPVOID);
    for (LONG i = 0; i < kHistoryTexts; ++i) {
        std::optional<std::string> text = qp::HistoryText(history, i);
        // With withEmpty a missing entry becomes an empty row, so row i stands for entry i;
        // without it the rows close up.
        if (!withEmpty && (!text || text->empty())) continue;
        const std::string shown = text.value_or(std::string());
        WinSendDlgItemMsg(dialog, box, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(shown.c_str()));
    }
}

std::string HistoryBoxText(HWND dialog, USHORT box) {
    char text[kHistoryRowSize + 1] = {};
    WinQueryDlgItemText(dialog, box, sizeof text, text);
    std::string s(text);
    if (s.size() > static_cast<size_t>(kHistoryTextMax)) s.resize(kHistoryTextMax);
    return s;
}

void SetHistoryBoxText(HWND dialog, USHORT box, const std::string& text, bool selected) {
    const std::string cut = text.substr(0, kHistoryTextMax);
    WinSetDlgItemText(dialog, box, cut.c_str());
    if (HWND field = HistoryBoxField(dialog, box))
        WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(selected ? 0 : cut.size(), cut.size()), MPVOID);
}

LONG HistoryListIndex(qp::History history, const std::string& text) {
    // 21 lies above kHistoryTexts, and OnHistoryDelete returns at once on such an index.
    if (qp::UsedHistoryEntries(history) == 0) return 21;
    return qp::HistoryIndexOf(history, text);
}
