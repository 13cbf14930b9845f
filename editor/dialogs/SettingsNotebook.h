// The settings notebook: the modeless window (dialog 3000, "Settings") in
// which the user edits the editor's settings on five pages, each a dialog
// of its own: Options (3100), Controls (3200), More Controls (3300),
// Display (3400) and Font/Color (3500). Save reads every page back into
// the settings record, applies what takes effect at once (autosave,
// menu bar, toolbar, status line, fonts, colours, margins, key file) and
// closes the notebook; Undo fills the pages from the record again; Cancel
// closes it unchanged. One notebook at a time, on the editor's thread.
#pragma once
#include "os2/pmwin.h"

constexpr ULONG kSettingsDialogId = 3000;
constexpr USHORT kSettingsNotebook = 3006, kSettingsUndo = 3004, kSettingsHelp = 3002;
constexpr int kSettingsPages = 5;
// The pages' dialog ids, in notebook order.
constexpr ULONG kSettingsPageIds[kSettingsPages] = {3100, 3200, 3300, 3400, 3500};

// Opens the notebook for a main window slot and its edit window index (or
// shows the one that exists); the focus goes to the first page's first
// control. The notebook, 0 when it could not be made.
HWND OpenSettings(LONG slot, LONG eWnd);
// The notebook while it exists, else 0.
HWND SettingsWindow();
// The page window of a page dialog id while the notebook exists, else 0.
HWND SettingsPage(ULONG pageId);

MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY OptionsPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ControlsPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY MoreControlsPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DisplayPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY FontColorPageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Enter or the keypad Enter on a page or the notebook saves; Alt takes the
// focus to the notebook control. TRUE when the key was taken.
BOOL PageCharProc(HWND page, MPARAM mp1, MPARAM mp2);
