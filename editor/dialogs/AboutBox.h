// The editor's about box (template 3600): a modeless window per main
// window with the version text, a picture, a line of description, a close
// button and two buttons that open help panels. The main window keeps its
// handle in hAboutDlg; the box clears it when it closes. Runs on the
// editor's thread.
#pragma once
#include "os2/pmwin.h"
#include "editor/records/MainWindow.h"

constexpr ULONG kAboutDialogId = 3600;
constexpr USHORT kAboutClose = 10004, kAboutPicture = 10008, kAboutVersion = 2402, kAboutInfo = 3604,
                 kAboutLicense = 3608;

// Loads the main window's box, or brings the one it has back to the front
// (restored, on top, active). Returns the box.
HWND OpenAboutBox(MainWindow* main);

MRESULT EXPENTRY EditorAboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
