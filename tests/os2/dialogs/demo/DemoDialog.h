// The demo dialog that shows every control kind of the dialog manager,
// shared by the demo program (real window) and its headless test.
#pragma once
#include "os2.h"
#include <string>
#include <vector>

namespace demo {

constexpr ULONG kDemoDialog = 1000;
constexpr USHORT kTree = 1001;  // the container tree

// The demo dialog's procedure: WM_INITDLG fills the controls; what the
// user does with them goes into the log.
MRESULT EXPENTRY DemoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// What happened in the dialog, one line each ("enter: Idle").
std::vector<std::string> DemoLog();
// The record of the tree with this text, or null.
PRECORDCORE FindTreeRecord(HWND dlg, const char* text);
// Adds a line to the log (for the parts of the demo in files of their own).
void AddToLog(const std::string& line);

// The settings notebook of the demo (DemoNotebook.cpp): pages of the
// multi-line entry field, the value set and the dialog-control library's
// radio buttons and shaded boxes.
constexpr USHORT kNotebook = 1011;
// Loads and inserts the notebook's pages (WM_INITDLG of the demo dialog).
void FillNotebook(HWND dlg);
// Logs the notebook's page turns ("page: Colours").
MRESULT OnNotebook(USHORT code, MPARAM mp2);
// Where the middle of the major tab with this text is, in the notebook's
// window; false when no page has it.
bool NotebookTabPoint(HWND dlg, const char* tab, POINTL* at);

}  // namespace demo
