/*
 * Shows message boxes by way of EditorMessageBox, which asks the test hook first and calls
 * WinMessageBox only when none is set; ErrorBox and ShowPMError pass through it with a fixed
 * style.
 */
#include "editor/windows/EditorBoxes.h"

#include "editor/windows/EditorIds.h"
#include "editor/startup/ErrorText.h"
#include "editor/dialogs/ErrorTexts.h"
#include "tarncore/tarncore.h"
#include <cstdio>

// Returned by reference so that a test can assign to it; empty means real boxes.
BoxAnswer& BoxHook() {
    static BoxAnswer hook;
    return hook;
}

FileChoice& FileDialogHook() {
    static FileChoice hook;
    return hook;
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
    // The box only when the window system has an error to tell.
    if (std::string text = PMErrorText(); text != kNoPMError)
        EditorMessageBox(HWND_DESKTOP, "Tarnwell/2 Error", text, MB_CANCEL | MB_ICONHAND | MB_MOVEABLE);
    // Posted even when there was no error text to show.
    if (window) WinPostMsg(window, WM_QUIT, MPVOID, MPVOID);
}
