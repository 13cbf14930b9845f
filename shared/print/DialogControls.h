// Small reads and writes of dialog controls shared by the print dialogs,
// and the change of the stored print settings in place.
#pragma once
#include "shared/Globals.h"
#include "tarncore/PrintSettings.h"
#include "os2/pmdlg.h"
#include "os2/pmspin.h"
#include <string>

namespace tarncore::print {

inline bool Checked(HWND dlg, USHORT id) { return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, MPVOID, MPVOID)) == 1; }
inline void SetChecked(HWND dlg, USHORT id, bool on) { WinSendDlgItemMsg(dlg, id, BM_SETCHECK, MPFROMSHORT(on ? 1 : 0), MPVOID); }
inline void Enable(HWND dlg, USHORT id, bool on) { WinEnableWindow(WinWindowFromID(dlg, id), on); }

inline void SetSpin(HWND dlg, USHORT id, LONG low, LONG high, LONG textLimit, LONG value) {
    WinSendDlgItemMsg(dlg, id, SPBM_SETTEXTLIMIT, MPFROMLONG(textLimit), MPVOID);
    WinSendDlgItemMsg(dlg, id, SPBM_SETLIMITS, MPFROMLONG(high), MPFROMLONG(low));
    WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(value), MPVOID);
}
// The spin button's value, a typed text included.
inline LONG SpinValue(HWND dlg, USHORT id) {
    LONG value = 0;
    WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
    return value;
}
// The spin button's shown text (an array spin button's entry).
inline std::string SpinText(HWND dlg, USHORT id) {
    char text[32] = {};
    WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(text), MPFROM2SHORT(sizeof text, SPBQ_DONOTUPDATE));
    return text;
}

inline std::string ItemText(HWND dlg, USHORT id, size_t most) {
    std::string text(most + 1, '\0');
    LONG n = WinQueryDlgItemText(dlg, id, LONG(text.size()), text.data());
    text.resize(size_t(n < 0 ? 0 : n));
    return text;
}
template <size_t N> void CopyText(CHAR (&field)[N], const std::string& text, size_t most = N - 1) {
    std::snprintf(field, N, "%.*s", int(std::min(most, N - 1)), text.c_str());
}

inline PrintSettings StoredSettings() {
    IniData* ini = tw::Ini();
    return ini ? LoadPrintSettings(ini->PrintSettings) : PrintSettings{};
}
// Changes the stored settings at once, as the dialogs do for every control.
template <class Change> void ChangeSettings(Change change) {
    IniData* ini = tw::Ini();
    if (!ini) return;
    PrintSettings s = LoadPrintSettings(ini->PrintSettings);
    change(s);
    StorePrintSettings(s, ini->PrintSettings);
}

}  // namespace tarncore::print
