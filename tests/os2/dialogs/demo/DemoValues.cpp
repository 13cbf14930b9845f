// The values of the demo dialog's controls as log lines, in the order of
// the dialog, so that a test compares them with what it typed.
#include "tests/os2/dialogs/demo/DemoValues.h"
#include "tests/os2/dialogs/demo/DemoDialog.h"

namespace demo {

namespace {

// Serves the entry field and the combo boxes alike; text beyond 255 characters is cut to fit the
// buffer.
std::string ItemText(HWND dlg, USHORT id) {
    char text[256] = {};
    WinQueryDlgItemText(dlg, id, sizeof(text), text);
    return text;
}

std::string SelectedItem(HWND dlg, USHORT id) {
    // The cast to SHORT matters: no selection comes back as 0xFFFF, which must turn into -1 for
    // the test below to catch it.
    SHORT index = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(SHORT(LIT_FIRST)), MPVOID)));
    if (index < 0) return "(none)";
    char text[256] = {};
    WinSendDlgItemMsg(dlg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof(text)), MPFROMP(text));
    return text;
}

std::string SpinText(HWND dlg, USHORT id) {
    char text[64] = {};
    // SPBQ_DONOTUPDATE reads the text without changing what the spin button holds.
    WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(text), MPFROM2SHORT(sizeof(text), SPBQ_DONOTUPDATE));
    return text;
}

}  // namespace

// Must run while the dialog's controls still exist, since each value is read from its window. The
// check boxes are logged as numbers: 0 unchecked, 1 checked, 2 undetermined.
void LogValues(HWND dlg) {
    AddToLog("name: " + ItemText(dlg, kName));
    AddToLog("passive: " + std::to_string(WinQueryButtonCheckstate(dlg, kPassive)));
    AddToLog("keep alive: " + std::to_string(WinQueryButtonCheckstate(dlg, kKeepAlive)));
    AddToLog(std::string("mode: ") + (WinQueryButtonCheckstate(dlg, kAscii) ? "ASCII" : WinQueryButtonCheckstate(dlg, kBinary) ? "Binary" : "(none)"));
    AddToLog("server: " + SelectedItem(dlg, kServers));
    AddToLog("history: " + ItemText(dlg, kHistory));
    AddToLog("extension: " + ItemText(dlg, kExtension));
    AddToLog("code page: " + ItemText(dlg, kCodePage));
    AddToLog("retries: " + SpinText(dlg, kRetries));
    AddToLog("day: " + SpinText(dlg, kDay));
    // The position is counted in increments from 0, so an arm two steps from the start reads 2 and
    // is logged as 3.
    LONG speed = LONG(LONGFROMMR(WinSendDlgItemMsg(dlg, kSpeed, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPVOID)));
    AddToLog("speed: " + std::to_string(speed + 1));
}

}  // namespace demo
