// The editor's modal dialogs as the text commands use them: the small
// dialogs, the message dialog and the file dialogs. The dialog code
// installs itself with SetEditorDialogs; until it does, every dialog ends
// as cancelled and every question as Cancel, so that nothing changes.
#pragma once
#include <string>
#include "EditCursor.h"
#include "os2/types.h"

struct MainWindow;

// The dialogs a text command runs, with what each hands back:
//   GoToLine      the line entered, -1 cancelled
//   GoToPosition  the offset entered, -1 cancelled
//   StripChar     0 character (QuoteChar set), 1 CR, 2 LF, 3 CR LF, -1 cancelled
//   QuoteChar     sets QuoteChar; the result is not used
//   FillChar      1 OK (FillChar set), 2 cancelled
//   FindChar      searches FindChar itself; the result is not used
//   Sort          -1 cancelled, otherwise sort
//   Translate     1 translate (the translation request filled), 2 cancelled
//   Find, Replace 1 a search button was pressed
enum class DialogKind { GoToLine, GoToPosition, StripChar, QuoteChar, FillChar, FindChar, Sort, Translate, Find, Replace };

// Buttons of a message dialog and its answers (1 OK, 1120 Yes, 1122 No, 2 Cancel).
constexpr LONG kButtonsOk = 0;
constexpr LONG kButtonsYesNo = 4;
constexpr LONG kButtonsYesNoCancel = 5;
constexpr LONG kButtonsCancel = 6;

// What the translation dialog leaves for the translation thread.
struct TranslateRequest {
    LONG eWnd = 0;
    LONG mWnd = 0;
    LONG source = 0;
    LONG target = 0;
};
TranslateRequest& TranslationRequest();

class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    // Runs a dialog modally over the cursor's edit window.
    virtual LONG Run(DialogKind kind, EditCursor* cur) = 0;
    // The message dialog over an edit window; returns the button id.
    virtual LONG Message(MainWindow* main, LONG eWnd, const std::string& title, const std::string& text,
                         LONG buttons) = 0;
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
