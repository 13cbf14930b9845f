// An answering side for the engine's questions in tests and scripts: each
// question takes the next queued answer (or the standing one) and is
// recorded as "title: text". Safe to ask from worker threads.
#pragma once
#include <deque>
#include <mutex>
#include <string>
#include <vector>
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/WindowServices.h"

class ScriptedQuestions final : public EditorQuestions {
public:
    ScriptedQuestions() { SetEditorQuestions(this); }
    ~ScriptedQuestions() override { SetEditorQuestions(nullptr); }
    ScriptedQuestions(const ScriptedQuestions&) = delete;
    ScriptedQuestions& operator=(const ScriptedQuestions&) = delete;

    // Answers of the message dialog and the question box, in order; the
    // standing answer once they are used up.
    void Queue(LONG answer, int count = 1) {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < count; ++i) answers_.push_back(answer);
    }
    void SetStanding(LONG answer) {
        std::lock_guard lock(mutex_);
        standing_ = answer;
    }
    void SetCtrl(bool down) {
        std::lock_guard lock(mutex_);
        ctrl_ = down;
    }
    // What the Save As asks: a name for the buffer ("" cancels) and what
    // it does with it (set by the test).
    std::function<BOOL(LONG mWnd, LONG eWnd)> saveAs;
    SortChoice sortChoice;
    bool sortAccepted = true;
    TranslateChoice translateChoice;
    bool translateAccepted = true;

    std::vector<std::string> Asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    size_t Count(const std::string& prefix) {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const std::string& a : asked_)
            if (a.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        asked_.clear();
    }

    LONG MessageDialog(LONG, LONG, const std::string& title, const std::string& text, LONG) override {
        return Answer(title + ": " + text);
    }
    LONG QuestionBox(const std::string& title, const std::string& text) override {
        LONG a = Answer(title + ": " + text);
        return a == kAnswerYes ? kAnswerOk : a;
    }
    bool SortDialog(LONG, LONG, SortChoice* choice) override {
        Note("Sort dialog");
        if (sortAccepted) *choice = sortChoice;
        return sortAccepted;
    }
    bool TranslateDialog(LONG, LONG, TranslateChoice* choice) override {
        Note("Translate dialog");
        if (translateAccepted) *choice = translateChoice;
        return translateAccepted;
    }
    BOOL SaveAs(LONG mWnd, LONG eWnd) override {
        Note("Save As");
        return saveAs ? saveAs(mWnd, eWnd) : 0;
    }
    bool CtrlDown() override {
        std::lock_guard lock(mutex_);
        return ctrl_;
    }

private:
    LONG Answer(const std::string& what) {
        std::lock_guard lock(mutex_);
        asked_.push_back(what);
        if (answers_.empty()) return standing_;
        LONG a = answers_.front();
        answers_.pop_front();
        return a;
    }
    void Note(const std::string& what) {
        std::lock_guard lock(mutex_);
        asked_.push_back(what);
    }

    std::mutex mutex_;
    std::deque<LONG> answers_;
    LONG standing_ = kAnswerOk;
    bool ctrl_ = false;
    std::vector<std::string> asked_;
};
