// The answers of the engine's seams: EditorQuestions (message dialog,
// reflow question, sort, translation, Save As, Ctrl key) and the text
// commands' executor's EditorDialogs (the small dialogs, file names, the
// code-page table). A Save As through the first
// asks the Save As dialog and saves through the windows; a file name through the second asks the
// same dialog and hands the name back.
#include "editor/dialogs/EngineQuestions.h"

#include <cstring>
#include "editor/dialogs/CodePageTable.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/dialogs/FileDialogs.h"
#include "editor/dialogs/MessageDialog.h"
#include "editor/engine/find/dialogs/SearchDialogs.h"
#include "editor/dialogs/SmallDialogs.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/EngineBridge.h"
#include "editor/engine/WindowServices.h"
#include "editor/records/EditWindow.h"
#include "editor/engine/save/SaveFile.h"

namespace {

// Answers the edit engine's questions with real dialogs. Two objects without data of their own
// implement the engine's interfaces, and InstallEditorDialogs hands their addresses to the engine.
// Questions carry window numbers or a cursor holding them; these are resolved to an owner on each
// call, the edit window's frame first, then the main window's, then 0. Dialog result codes are
// turned into what the interface expects, and output parameters are written only when the user
// accepted.
HWND OwnerOf(LONG mWnd, LONG eWnd) {
    MainWindow* main = MainWindowAt(mWnd);
    EditWindow* w = EditWindowAt(main, eWnd);
    return w ? w->hWndFrame : main ? main->hWndFrame : 0;
}

// Stands outside EngineAnswers because that class has a member function named SortDialog, which
// would hide the dialog class of the same name inside it.
LONG RunSort(LONG mWnd, LONG eWnd) {
    SortDialog dialog(mWnd, eWnd, OwnerOf(mWnd, eWnd));
    return dialog.Run();
}

// The record lives in the dialog object, so it is copied out before the dialog goes out of scope.
// After anything but OK the caller's record is untouched.
bool RunTranslate(LONG mWnd, LONG eWnd, TranslateRecord* record) {
    TranslateCpDialog dialog(mWnd, eWnd, OwnerOf(mWnd, eWnd));
    if (dialog.Run() != DID_OK) return false;
    *record = dialog.Record;
    return true;
}

class EngineAnswers final : public EditorQuestions {
public:
    LONG MessageDialog(LONG mWnd, LONG eWnd, const std::string& title, const std::string& text, LONG buttons) override {
        return ShowMessageDialog(MainWindowAt(mWnd), eWnd, OwnerOf(mWnd, eWnd), title, text, 0, buttons);
    }
    LONG QuestionBox(const std::string& title, const std::string& text) override {
        // Every other ending, such as Escape or a box that could not be shown, counts as Cancel.
        return EditorMessageBox(HWND_DESKTOP, title, text, MB_OKCANCEL | MB_ICONQUESTION | MB_MOVEABLE) == MBID_OK
                   ? kAnswerOk
                   : kAnswerCancel;
    }
    bool SortDialog(LONG mWnd, LONG eWnd, SortChoice* choice) override {
        // Only -1 means the sort was refused. The choices are then read from the shared settings
        // and not from the dialog, so the sort uses what the settings hold once Run has returned.
        if (RunSort(mWnd, eWnd) == -1) return false;
        choice->ascending = quillpad::Settings().SortAscending;
        choice->caseSensitive = quillpad::Settings().SortCaseSensitive;
        return true;
    }
    bool TranslateDialog(LONG mWnd, LONG eWnd, TranslateChoice* choice) override {
        TranslateRecord record;
        if (!RunTranslate(mWnd, eWnd, &record)) return false;
        choice->source = record.source;
        choice->target = record.target;
        return true;
    }
    // The chosen name goes into the buffer and the titles of its windows.
    BOOL SaveAs(LONG mWnd, LONG eWnd) override { return SaveBufferAs(MainWindowAt(mWnd), eWnd); }
    // The high bit of the key state says the key is down; the low bit is the toggle state and must
    // be masked out.
    bool CtrlDown() override { return (WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000) != 0; }
};

EngineAnswers engineAnswers;

}  // namespace

#include "editor/engine/exec/EditorDialogs.h"
#include "editor/engine/exec/TextExecutor.h"
#include "editor/engine/exec/TextWorkers.h"

namespace {

// The text-command executor's dialogs.
class TextCommandAnswers final : public EditorDialogs {
public:
    // Without a cursor there are no windows to ask for. FillChar then answers DID_CANCEL and the
    // other kinds -1, so a caller has to know which refusal code belongs to its kind.
    LONG Run(DialogKind kind, EditCursor* cur) override {
        if (!cur) return kind == DialogKind::FillChar ? DID_CANCEL : -1;
        const LONG m = cur->mWnd, e = cur->eWnd;
        const HWND owner = OwnerOf(m, e);
        switch (kind) {
        case DialogKind::GoToLine: return GoToLineDialog(m, e, owner).Run();
        case DialogKind::GoToPosition: return GoToPositionDialog(m, e, owner).Run();
        case DialogKind::StripChar: return StripCharDialog(m, e, owner).Run();
        case DialogKind::QuoteChar: return QuoteCharDialog(m, e, owner).Run();
        case DialogKind::FillChar: return FillCharDialog(m, e, owner).Run();
        case DialogKind::FindChar: return FindCharDialog(m, e, owner).Run();
        // Find and Replace are functions and not dialog objects run here, and both are given the
        // initial search text.
        case DialogKind::Find: return RunFindDialog(m, e, owner, InitialFindText());
        case DialogKind::Replace: return RunReplaceDialog(m, e, owner, InitialFindText());
        default: return -1;
        }
    }
    bool OpenFileName(MainWindow* main, const std::string& title, std::string* name) override {
        // No name is proposed, so the dialog starts from whatever the shared file record still
        // holds.
        return RunLoadFileDialog(main, title, "", name);
    }
    bool SaveFileName(MainWindow* main, const std::string& title, std::string* name) override {
        // Nothing is saved here. SaveAsDialog leaves the accepted name in the shared record, and
        // it is copied at once because the next file dialog writes to the same field.
        if (!SaveAsDialog(main, title)) return false;
        *name = FileDialogRecord().szFullFile;
        return true;
    }
    // The leading :: is needed: without it the call would find this member function again and
    // recurse without end.
    void ShowAsciiTable() override { ::ShowAsciiTable(); }
};

TextCommandAnswers textCommandAnswers;

}  // namespace

// The engine receives plain pointers to objects with static storage, so they stay valid while the
// program runs. Calling this again sets the same pointers.
void InstallEditorDialogs() {
    SetEditorQuestions(&engineAnswers);
    SetEditorDialogs(&textCommandAnswers);
    Workers().DropSearchDialogs = DropSearchDialogs;
}
