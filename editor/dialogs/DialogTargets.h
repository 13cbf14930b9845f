// The edit window a dialog works on, found anew at every use from the
// dialog's main window slot and edit window index: a window or buffer
// that went away meanwhile gives nulls, never a stale pointer.
#pragma once
#include "editor/windows/EditWindows.h"

inline EditParts TargetOf(LONG mainWindow, LONG editWindow) {
    EditParts p = PartsOf(EditWindowAt(MainWindowAt(mainWindow), editWindow));
    if (!p.main) p.main = MainWindowAt(mainWindow);
    return p;
}

// An entry field's text, at most `most` characters.
std::string DialogItemText(HWND dlg, USHORT id, LONG most);
// Sets an entry field's text limit and selects its whole text.
void LimitAndSelect(HWND dlg, USHORT id, USHORT limit);
