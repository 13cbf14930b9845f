#include "EditorBoxes.h"

#include "EditorIds.h"
#include "ErrorText.h"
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

namespace {

bool RunFileDialog(MainWindow* main, const std::string& title, const std::string& proposed, ULONG style,
                   std::string* name) {
    if (FileDialogHook()) return FileDialogHook()(title, proposed, name);
    FILEDLG dlg{};
    dlg.cbSize = sizeof dlg;
    dlg.fl = style | FDS_CENTER;
    dlg.pszTitle = const_cast<PSZ>(title.c_str());
    std::snprintf(dlg.szFullFile, sizeof dlg.szFullFile, "%s", proposed.empty() ? "*" : proposed.c_str());
    if (!WinFileDlg(HWND_DESKTOP, main ? main->hWndFrame : HWND_DESKTOP, &dlg) || dlg.lReturn != DID_OK) return false;
    *name = dlg.szFullFile;
    return !name->empty();
}

}  // namespace

bool RunLoadFileDialog(MainWindow* main, const std::string& title, const std::string& proposed, std::string* name) {
    return RunFileDialog(main, title, proposed, FDS_OPEN_DIALOG, name);
}

bool RunSaveAsDialog(MainWindow* main, const std::string& title, const std::string& proposed, std::string* name) {
    return RunFileDialog(main, title, proposed, FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB, name);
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
    const char* text = GetPMError();
    if (text && *text) EditorMessageBox(HWND_DESKTOP, "Tarnwell/2 Error", text, MB_CANCEL | MB_ICONHAND | MB_MOVEABLE);
    if (window) WinPostMsg(window, WM_QUIT, MPVOID, MPVOID);
}

LONG ShowMessageDialog(MainWindow* main, LONG, HWND owner, const std::string& title, const std::string& text,
                       ULONG rc, LONG buttons) {
    std::string full = rc ? text + quillpad::OS2ErrorText(rc) : text;
    if (!owner && main) owner = main->hWndFrame;
    ULONG style = MB_MOVEABLE;
    switch (buttons) {
    case kButtonsYesNo: style |= MB_YESNO | MB_ICONQUESTION; break;
    case kButtonsYesNoCancel: style |= MB_YESNOCANCEL | MB_ICONQUESTION; break;
    case kButtonsCancel: style |= MB_CANCEL | MB_ICONHAND; break;
    default: style |= MB_OK | MB_ICONEXCLAMATION; break;
    }
    switch (EditorMessageBox(owner, title, full, style)) {
    case MBID_YES: return kAnswerYes;
    case MBID_NO: return kAnswerNo;
    case MBID_CANCEL: return kAnswerCancel;
    default: return buttons == kButtonsOk ? kAnswerOk : kAnswerCancel;
    }
}
