#include "EditorBoxes.h"

#include "EditorIds.h"
#include "ErrorText.h"
#include "ErrorTexts.h"
#include "tarncore/tarncore.h"
#include "os2/pmfiledlg.h"
#include <cstdio>

BoxAnswer& BoxHook() {
    static BoxAnswer hook;
    return hook;
}

FileChoice& FileDialogHook() {
    static FileChoice hook;
    return hook;
}

bool RunLoadFileDialog(MainWindow* main, const std::string& title, const std::string& proposed, std::string* name) {
    if (FileDialogHook()) return FileDialogHook()(title, proposed, name);
    FILEDLG dlg{};
    dlg.cbSize = sizeof dlg;
    dlg.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    dlg.pszTitle = const_cast<PSZ>(title.c_str());
    std::snprintf(dlg.szFullFile, sizeof dlg.szFullFile, "%s", proposed.empty() ? "*" : proposed.c_str());
    if (!WinFileDlg(HWND_DESKTOP, main ? main->hWndFrame : HWND_DESKTOP, &dlg) || dlg.lReturn != DID_OK) return false;
    *name = dlg.szFullFile;
    return !name->empty();
}

ULONG EditorMessageBox(HWND owner, const std::string& caption, const std::string& text, ULONG style) {
    if (BoxHook()) return BoxHook()(caption, text, style);
    return WinMessageBox(HWND_DESKTOP, owner ? owner : HWND_DESKTOP, text.c_str(), caption.c_str(), kBoxId, style);
}

ULONG ErrorBox(HWND owner, const std::string& caption, const std::string& text) {
    return EditorMessageBox(owner, caption, text, MB_CANCEL | MB_ICONHAND | MB_MOVEABLE);
}

void ShowPMError(HWND window) {
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    EditorMessageBox(HWND_DESKTOP, "Tarnwell/2 Error", PMErrorText(), MB_CANCEL | MB_ICONHAND | MB_MOVEABLE);
    if (window) WinPostMsg(window, WM_QUIT, MPVOID, MPVOID);
}
