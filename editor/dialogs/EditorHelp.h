// The editor's online help over the help manager: one help instance for
// the library "QUILLPAD.HLP" in the start folder (else along HELP) with the
// help table 9200, associated with the active main window's frame; the
// main clients are subclassed so that their activation, menu and help
// errors reach HelpMessageHandler. Dialogs show a panel with ShowHelpPanel
// and F1 on a control with ShowControlHelp. Everything runs on the
// editor's thread.
#pragma once
#include <string>
#include "os2/pmhelp.h"
#include "os2/pmwin.h"

constexpr ULONG kHelpTableId = 9200;
constexpr ULONG kHelpBoxId = 4000, kHelpInitBoxId = 8000;
constexpr char kHelpLibraryName[] = "QUILLPAD.HLP";
constexpr char kHelpWindowTitle[] = "Quillpad help";
constexpr int kHelpSubclassEntries = 32;

// Creates the help instance for the active main window; TRUE when help is
// ready. A failure shows its box and leaves help not ready, so the next
// F1 tries again.
BOOL InitHelp(HWND window);
// Shows a panel (nothing while there is no help); an error answer gets a box.
void ShowHelpPanel(USHORT panel);
// Ends the help instance; help is not ready afterwards.
void DestroyHelp();
// The help instance while help is ready, else 0.
HWND HelpActive();
MRESULT HelpMessageHandler(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);
// The subclass table of windows whose messages reach the help: a window
// already in it is not entered again.
BOOL SubclassForHelp(HWND window);
void UnsubclassForHelp(HWND window);
LONG HelpSubclassCount();
MRESULT EXPENTRY HelpSubclassProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);
// F1 in a dialog: the focused control's panel (a combo box's for its entry field).
MRESULT ShowControlHelp(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);

// The cover page of the help window for a screen size: left 0, bottom 40,
// two thirds of the width, three fifths of the height but at least 320.
RECTL HelpCoverPage(LONG cxScreen, LONG cyScreen);
// The library name InitHelp tries first: in the start folder, quoted when
// it holds a blank.
std::string HelpLibraryPath(const std::string& startDir);
