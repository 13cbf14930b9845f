// Helpers for the items of a dialog, found by id among its children.
#include "os2/dialogs/DialogState.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

// Each helper looks a dialog item up by id with WinWindowFromID and hands the request to the
// ordinary window call, answering FALSE, 0 or null when no child has that id. The two Short
// functions go through the item's text, so a number is kept there only as decimal characters.
BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinSetWindowText(h, pszText) : FALSE;
}

ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    if (!h) {
        if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
        return 0;
    }
    return ULONG(WinQueryWindowText(h, cchBufferMax, pchBuffer));
}

LONG APIENTRY WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinQueryWindowTextLength(h) : 0;
}

BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
    char text[16];
    // The same 16 bits print differently: 0xFFFF becomes "-1" when signed and "65535" when not.
    if (fSigned) std::snprintf(text, sizeof(text), "%d", int(SHORT(usValue)));
    else std::snprintf(text, sizeof(text), "%u", unsigned(usValue));
    return WinSetDlgItemText(hwndDlg, idItem, text);
}

BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned) {
    if (!pResult) return FALSE;
    HWND h = WinWindowFromID(hwndDlg, idItem);
    if (!h) return FALSE;
    LONG len = WinQueryWindowTextLength(h);
    std::string text(size_t(len) + 1, '\0');
    WinQueryWindowText(h, len + 1, text.data());
    text.resize(std::char_traits<char>::length(text.c_str()));
    size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return FALSE;
    text = text.substr(b, e - b + 1);
    // strtol would take a minus sign, so an unsigned read refuses it here, even for "-0".
    if (!fSigned && text[0] == '-') return FALSE;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || !end || *end || end == text.c_str()) return FALSE;
    // 40000 is refused as signed but accepted as unsigned, and then reaches the caller's SHORT as
    // the bits of -25536.
    if (fSigned ? (v < SHRT_MIN || v > SHRT_MAX) : (v < 0 || v > USHRT_MAX)) return FALSE;
    *pResult = SHORT(v);
    return TRUE;
}

MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinSendMsg(h, msg, mp1, mp2) : nullptr;
}
