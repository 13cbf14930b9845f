// A window side for the tests: records every request as a line of text and
// answers message boxes with a preset answer.
#pragma once
#include <string>
#include <vector>
#include "WindowServices.h"

class RecordingWindowServices final : public WindowServices {
public:
    std::vector<std::string> calls;
    std::vector<std::string> statusTexts;
    std::vector<std::string> boxes;
    std::string clipboard;
    bool clipboardOpens = true;
    LONG boxAnswer = kAnswerYes;
    int beeps = 0;
    std::vector<std::string> hints;

    bool Saw(const std::string& prefix) const {
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    void Clear() {
        calls.clear();
        statusTexts.clear();
        boxes.clear();
        hints.clear();
        beeps = 0;
    }

    BOOL RepaintEditWindow(TextView*, LONG, BOOL) override { return Note("RepaintEditWindow"), 1; }
    void RepaintView(TextView*, BOOL) override { Note("RepaintView"); }
    void RedrawLines(EditWindow*, LONG a, LONG b) override { Note("RedrawLines " + N(a) + " " + N(b)); }
    void RedrawAfterLineChange(TextView*, LONG line, LONG, LONG delta) override {
        Note("RedrawAfterLineChange " + N(line) + " " + N(delta));
    }
    void ScrollRows(TextView*, LONG delta, LONG, LONG) override { Note("ScrollRows " + N(delta)); }
    void ScrollColumns(TextView*, LONG delta) override { Note("ScrollColumns " + N(delta)); }
    void SetScrollPositions(EditWindow*) override { Note("SetScrollPositions"); }
    void SetScrollRanges(EditWindow*) override { Note("SetScrollRanges"); }
    BOOL PositionCursor(EditWindow*) override { return Note("PositionCursor"), 1; }
    void ShowEditCursor(EditWindow*, BOOL show) override { Note("ShowEditCursor " + N(show)); }
    BOOL RefreshScrollBarsAndCursor(EditCursor*, LONG) override { return Note("RefreshScrollBarsAndCursor"), 1; }
    void PaintPending(EditWindow*) override { Note("PaintPending"); }
    void SetBlockShown(TextView*, LONG hide) override { Note("SetBlockShown " + N(hide)); }
    void RedrawBlockChange(EditWindow*) override { Note("RedrawBlockChange"); }
    void PlaceEditWindow(EditWindow*, BOOL) override { Note("PlaceEditWindow"); }
    void RefreshToolButtons(MainWindow*) override { Note("RefreshToolButtons"); }
    void StatusMessage(MainWindow*, const std::string& text, LONG, LONG, LONG, LONG) override {
        statusTexts.push_back(text);
        Note("StatusMessage " + text);
    }
    void ClearStatusMessage(MainWindow*, LONG flag) override { Note("ClearStatusMessage " + N(flag)); }
    void UpdateStatusFields(MainWindow*) override { Note("UpdateStatusFields"); }
    void UpdateStatusPosition(MainWindow*) override { Note("UpdateStatusPosition"); }
    BOOL AddLineToCollector(MainWindow*, LONG eWnd, LONG line) override {
        return Note("AddLineToCollector " + N(eWnd) + " " + N(line)), 1;
    }
    void PostFillCollector(MainWindow*, LONG eWnd) override { Note("PostFillCollector " + N(eWnd)); }
    void InvalidateEditWindow(EditWindow*) override { Note("InvalidateEditWindow"); }
    LONG MessageBox(BoxKind, const std::string& title, const std::string& text) override {
        boxes.push_back(title + ": " + text);
        Note("MessageBox " + title);
        return boxAnswer;
    }
    void BeepPattern(LONG, LONG, LONG, LONG count, LONG) override {
        beeps += count;
        Note("BeepPattern " + N(count));
    }
    BOOL OpenClipboard() override { return clipboardOpens ? 1 : 0; }
    std::string QueryClipboardText() override { return clipboard; }
    BOOL SetClipboardText(const std::string& text) override { return clipboard = text, 1; }
    void CloseClipboard() override {}

    void StatusHint(MainWindow*, const std::string& text, LONG) override {
        hints.push_back(text);
        Note("StatusHint " + text);
    }
    void Beep(LONG frequency, LONG duration) override {
        ++beeps;
        Note("Beep " + N(frequency) + " " + N(duration));
    }

private:
    static std::string N(LONG v) { return std::to_string(v); }
    void Note(const std::string& s) { calls.push_back(s); }
};
