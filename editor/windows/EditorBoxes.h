// The editor's message boxes: error boxes of the windows, the PM error box
// and the question and notice boxes that the load checks and closes ask.
// All modal, on the editor's thread (or the calling worker thread, owned by
// a window of the editor). A test can answer them through the box hook.
#pragma once
#include <functional>
#include <string>
#include "editor/engine/EditorQuestions.h"   // the button sets kButtons*
#include "editor/engine/WindowServices.h"    // the answers kAnswer*
#include "os2/pmwin.h"
#include "editor/records/MainWindow.h"

// A box with the window system's styles (MB_*); returns its MBID_*.
ULONG EditorMessageBox(HWND owner, const std::string& caption, const std::string& text, ULONG style);
// The "Quillpad Error" style: Cancel, error icon, movable.
ULONG ErrorBox(HWND owner, const std::string& caption, const std::string& text);
// The alarm and the last PM error in a "Tarnwell/2 Error" box; with a
// window, WM_QUIT is posted to it.
void ShowPMError(HWND window);
// The editor's message dialog: buttons kButtons*, answer kAnswer*. With a
// return code its system text follows the text.
LONG ShowMessageDialog(MainWindow* main, LONG eWnd, HWND owner, const std::string& title, const std::string& text,
                       ULONG rc, LONG buttons);

// Tests answer boxes here instead of showing them: the hook gets the
// caption, the text and the MB_ style and returns the MBID_ answer.
using BoxAnswer = std::function<ULONG(const std::string& caption, const std::string& text, ULONG style)>;
BoxAnswer& BoxHook();

// The file dialog for one file to load: true with the chosen name.
bool RunLoadFileDialog(MainWindow* main, const std::string& title, const std::string& proposed, std::string* name);
// The file dialog for the name a buffer is saved under.
bool RunSaveAsDialog(MainWindow* main, const std::string& title, const std::string& proposed, std::string* name);
// Tests choose a file here instead of either dialog (false: cancelled).
using FileChoice = std::function<bool(const std::string& title, const std::string& proposed, std::string* name)>;
FileChoice& FileDialogHook();
