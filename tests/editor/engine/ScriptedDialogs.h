// Dialogs that answer from a script: answers queued per dialog, file names
// and message-dialog buttons; what was asked is noted.
#pragma once
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "editor/engine/exec/EditorDialogs.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/WindowServices.h"

// Dialog answers queued per dialog; a dialog without an answer is
// cancelled, a message dialog without one answers Cancel. The same object
// answers the engine's questions.
class ScriptedDialogs final : public EditorDialogs, public EditorQuestions {
public:
    // The result is handed back unchanged. An empty text leaves the settings alone.
    struct Answer {
        LONG result;
        std::string text;   // the character the dialog sets
    };
    std::map<DialogKind, std::deque<Answer>> answers;
    // Shared by MessageDialog and QuestionBox, so answers must be queued in the order in which
    // both kinds are asked.
    std::deque<LONG> messageAnswers;
    std::deque<std::string> fileNames;
    std::vector<std::string> asked;     // the dialog's name, "message: title: text" or "file: title"
    bool ctrlDown = false;

    void Queue(DialogKind kind, LONG result, std::string text = {}) { answers[kind].push_back({result, std::move(text)}); }

    LONG Run(DialogKind kind, EditCursor*) override {
        asked.push_back(Name(kind));
        // Indexing creates an empty queue for a kind that was not scripted, which the next line
        // treats as cancelled.
        auto& q = answers[kind];
        // The cancel value depends on the dialog: 2 for FillChar, -1 for the rest.
        if (q.empty()) return kind == DialogKind::FillChar ? 2 : -1;
        Answer a = q.front();
        q.pop_front();
        quillpad::SettingsRecord& s = quillpad::EditorSettings();
        // The answer's first byte is stored in the editor settings, as the dialog would do before
        // returning. QuoteChar and StripChar share one setting, and StripChar sets it only with
        // result 0. Other kinds ignore the text.
        if (!a.text.empty()) {
            if (kind == DialogKind::QuoteChar || (kind == DialogKind::StripChar && a.result == 0)) s.QuoteChar[0] = a.text[0];
            if (kind == DialogKind::FillChar) s.FillChar[0] = a.text[0];
            if (kind == DialogKind::FindChar) s.FindChar[0] = a.text[0];
        }
        return a.result;
    }
    LONG MessageDialog(LONG, LONG, const std::string& title, const std::string& text, LONG) override {
        asked.push_back("message: " + title + ": " + text);
        if (messageAnswers.empty()) return kAnswerCancel;
        LONG a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }
    // Forwarded, so it is noted with the "message: " prefix and takes the next message answer.
    LONG QuestionBox(const std::string& title, const std::string& text) override { return MessageDialog(0, 0, title, text, 0); }
    // Notes the request and declines, leaving the choice untouched; the translate dialog does the
    // same.
    bool SortDialog(LONG, LONG, SortChoice*) override { return asked.push_back("sort"), false; }
    bool TranslateDialog(LONG, LONG, TranslateChoice*) override { return asked.push_back("translate"), false; }
    BOOL SaveAs(LONG, LONG) override { return asked.push_back("save as"), 0; }
    bool CtrlDown() override { return ctrlDown; }
    bool OpenFileName(MainWindow*, const std::string& title, std::string* name) override { return Name(title, name); }
    bool SaveFileName(MainWindow*, const std::string& title, std::string* name) override { return Name(title, name); }
    void ShowAsciiTable() override { asked.push_back("ascii table"); }

    // The kind's numeric value is the index, so the names must stay in the order of the DialogKind
    // values, and a new kind needs a name here.
    static std::string Name(DialogKind kind) {
        static const char* const names[] = {"go to line", "go to position", "strip", "quote", "fill",
                                            "find character", "find", "replace"};
        return names[static_cast<int>(kind)];
    }

private:
    // The name is written only when a file name is queued; otherwise the request is noted and
    // counts as cancelled.
    bool Name(const std::string& title, std::string* name) {
        asked.push_back("file: " + title);
        if (fileNames.empty()) return false;
        *name = fileNames.front();
        fileNames.pop_front();
        return true;
    }
};
