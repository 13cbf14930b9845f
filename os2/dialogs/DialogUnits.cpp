// Dialog units: a quarter of the dialog font's average character width
// across, an eighth of its character height up.
#include "os2/dialogs/DialogState.h"
#include "os2/pmgpi.h"

namespace os2::dlg {

// Measures the desktop's font once, on the first call, and converts points between dialog units
// and pixels with the result. If the metrics cannot be had, the defaults of 8 by 16 stay in use
// for the rest of the process.
DialogUnits QueryDialogUnits() {
    static const DialogUnits units = [] {
        DialogUnits u;
        HPS hps = WinGetPS(HWND_DESKTOP);
        if (!hps) return u;
        FONTMETRICS fm{};
        if (GpiQueryFontMetrics(hps, sizeof(fm), &fm)) {
            if (fm.lAveCharWidth > 0) u.cxChar = fm.lAveCharWidth;
            if (fm.lMaxBaselineExt > 0) u.cyChar = fm.lMaxBaselineExt;
        }
        WinReleasePS(hps);
        return u;
    }();
    return units;
}

}  // namespace os2::dlg

using namespace os2::dlg;

BOOL APIENTRY WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords) {
    if (!prgwptl || (hwndDlg && !WinIsWindow(0, hwndDlg))) return FALSE;
    DialogUnits u = QueryDialogUnits();
    for (ULONG i = 0; i < cwpt; ++i) {
        if (fCalcWindowCoords) {
            prgwptl[i].x = u.X(prgwptl[i].x);
            prgwptl[i].y = u.Y(prgwptl[i].y);
        } else {
            // Division truncates, so a round trip can lose a unit: at width 7, 3 units become 5
            // pixels, which become 2 units.
            prgwptl[i].x = prgwptl[i].x * 4 / u.cxChar;
            prgwptl[i].y = prgwptl[i].y * 8 / u.cyChar;
        }
    }
    return TRUE;
}
