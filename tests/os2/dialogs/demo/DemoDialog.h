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

}  // namespace demo
