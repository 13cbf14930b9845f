// The editor's modal dialogs as the text commands use them beside the
// engine's questions: the small dialogs, find and replace, the file dialogs
// and the code-page table. The dialog code installs itself with
// SetEditorDialogs; until it does, every dialog ends as cancelled, so that
// nothing changes.
#pragma once
#include <string>
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

struct MainWindow;

// The dialogs a text command runs, with what each hands back:
//   GoToLine      the line entered, -1 cancelled
//   GoToPosition  the offset entered, -1 cancelled
//   StripChar     0 character (QuoteChar set), 1 CR, 2 LF, 3 CR LF, -1 cancelled
//   QuoteChar     sets QuoteChar; the result is not used
//   FillChar      1 OK (FillChar set), 2 cancelled
//   FindChar      searches FindChar itself; the result is not used
//   Find, Replace 1 a search button was pressed
// The message dialog, the Sort and translation dialogs and the Ctrl key
// are the engine's questions (EditorQuestions.h).
enum class DialogKind { GoToLine, GoToPosition, StripChar, QuoteChar, FillChar, FindChar, Find, Replace };

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    // Runs a dialog modally over the cursor's edit window.
    virtual LONG Run(DialogKind kind, EditCursor* cur) = 0;
    // The file dialogs: true with a name chosen.
    virtual bool OpenFileName(MainWindow* main, const std::string& title, std::string* name) = 0;
    virtual bool SaveFileName(MainWindow* main, const std::string& title, std::string* name) = 0;
    // The modeless code-page table: made on first use, then shown and focused.
    virtual void ShowAsciiTable() = 0;
};

// The installed dialogs (never null).
EditorDialogs& Dialogs();
// Installs the dialogs; null puts back the stand-in that cancels everything.
void SetEditorDialogs(EditorDialogs* dialogs);
