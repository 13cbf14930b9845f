// The questions the engine's operations put to the user: the editor's
// message dialog, the long-paragraph question, the Sort and the code-page
// translation dialogs, the name of a Save As and the state of the Ctrl key.
// The editor's dialogs answer them once installed (SetEditorQuestions);
// until then a quiet stand-in answers every question with Cancel, chooses
// nothing and holds no key. Questions may be asked from worker threads.
#pragma once
#include <string>
#include "os2/types.h"

// Button sets of the message dialog.
constexpr LONG kButtonsOk = 0;
constexpr LONG kButtonsYesNo = 4;
constexpr LONG kButtonsYesNoCancel = 5;
constexpr LONG kButtonsCancel = 6;

// What the Sort dialog chose.
struct SortChoice {
    LONG caseSensitive = 1;
    LONG ascending = 1;
};

// What the translation dialog chose: the code pages to translate between.
struct TranslateChoice {
    LONG source = 0;
    LONG target = 0;
};

class EditorQuestions {
public:
    virtual ~EditorQuestions() = default;

    // The message dialog over edit window eWnd of main window mWnd with the
    // button set; answers 1 OK, 1120 Yes, 1122 No, 2 Cancel or closed.
    virtual LONG MessageDialog(LONG mWnd, LONG eWnd, const std::string& title, const std::string& text,
                               LONG buttons) = 0;
    // A movable message box with OK and Cancel and the question icon; 1 or 2.
    virtual LONG QuestionBox(const std::string& title, const std::string& text) = 0;
    // The Sort dialog; false when cancelled, else the choice is filled.
    virtual bool SortDialog(LONG mWnd, LONG eWnd, SortChoice* choice) = 0;
    // The translation dialog; false when cancelled, else the choice is filled.
    virtual bool TranslateDialog(LONG mWnd, LONG eWnd, TranslateChoice* choice) = 0;
    // Save As of the main window: asks for a name, gives the edit window's
    // buffer the file flag and that name and saves it. 0 when cancelled.
    virtual BOOL SaveAs(LONG mWnd, LONG eWnd) = 0;
    // True while the Ctrl key is held.
    virtual bool CtrlDown() = 0;
};

// The installed questions (never null).
EditorQuestions& Questions();
// Installs the answering side; null puts the quiet stand-in back.
void SetEditorQuestions(EditorQuestions* questions);
