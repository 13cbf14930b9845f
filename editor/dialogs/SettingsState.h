// What the notebook's parts share while it exists (one notebook at a time):
// its windows, the main window and edit window it works for, and the font
// page's working colours. Internal to the settings notebook.
#pragma once
#include <cstdint>
#include "editor/dialogs/SettingsNotebook.h"

struct MainWindow;
struct EditWindow;

struct SettingsState {
    HWND dialog = 0;
    HWND book = 0;
    LONG slot = 0;                       // main window slot
    LONG eWnd = 0;                       // edit window index
    HWND pages[kSettingsPages] = {};
    ULONG pageIds[kSettingsPages] = {};  // the notebook's ids of the pages
    ULONG topPage = 0;                   // the notebook's id of the page on top
    int32_t colors[8] = {};              // the font page's working copy of "Colors"
    int kind = 0;                        // 0 normal, 1 selected, 2 highlight, 3 margins
    bool foreground = false;             // the foreground of the kind is edited
    const char* sample = "A sample of normal text.";
};
SettingsState& Notebook();

MainWindow* NotebookMain();
EditWindow* NotebookEditWindow();
int PageIndexOf(ULONG pageDialogId);

// The page initialisers (each sets the page font first).
void InitOptionsPage(HWND page);
void InitControlsPage(HWND page);
void InitMoreControlsPage(HWND page);
void InitDisplayPage(HWND page);
void InitFontColorPage(HWND page);
// The page font: PageFont when set, else the file manager's dialog font
// (which then becomes PageFont).
void SetPageFont(HWND window);
// Keeps a font dropped on the notebook or a page as PageFont.
void StorePageFont(const char* font);

// Save: every page into the record and what takes effect at once; FALSE
// when it stopped (the notebook stays).
BOOL SaveSettings();
// Hides, destroys and forgets the notebook; the focus goes to the notebook
// main window's active edit window, else to its frame.
void CloseSettings();
