// The demo dialog that shows every control kind of the dialog manager,
// shared by the demo program (real window) and its headless test.
#pragma once
#include "os2.h"
#include <cstdio>
#include <string>
#include <vector>

namespace demo {

constexpr ULONG kDemoDialog = 1000;
constexpr ULONG kHelpTable = 1;
constexpr USHORT kTree = 1001;        // the container tree
constexpr USHORT kName = 1021;        // entry field
constexpr USHORT kPassive = 1031;     // auto check box
constexpr USHORT kKeepAlive = 1032;   // three-state check box
constexpr USHORT kBinary = 1033;      // first of two radio buttons
constexpr USHORT kAscii = 1034;
constexpr USHORT kServers = 1041;     // list box
constexpr USHORT kPicture = 1045;     // static bitmap
constexpr USHORT kHistory = 1061;     // simple combo box
constexpr USHORT kExtension = 1063;   // drop-down combo box
constexpr USHORT kCodePage = 1065;    // drop-down list
constexpr USHORT kRetries = 1071;     // numeric spin button
constexpr USHORT kDay = 1073;         // spin button over an array of texts
constexpr USHORT kSpeed = 1075;       // slider
constexpr USHORT kFiles = 1050;       // opens the file dialog
constexpr USHORT kHelp = 1051;        // help button

// The demo dialog's procedure: WM_INITDLG fills the controls; what the
// user does with them goes into the log, and OK writes every value there.
MRESULT EXPENTRY DemoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// What happened in the dialog, one line each ("enter: Idle", "name: x").
std::vector<std::string> DemoLog();
// Adds a line to the log (for the parts of the demo in files of their own).
void AddToLog(const std::string& line);
// Writes each line of the log to `to` (null: nowhere) as it is added.
void EchoLog(std::FILE* to);
// Empties the log (between the runs of a test).
void ClearDemoLog();
// The record of the tree with this text, or null.
PRECORDCORE FindTreeRecord(HWND dlg, const char* text);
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
// A help instance over the help library at `library` with the demo's help
// table, associated with `dlg`; 0 (and a line on stderr) when it fails.
HWND CreateDemoHelp(HAB hab, HWND dlg, const std::string& library);

}  // namespace demo
