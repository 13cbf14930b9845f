// What the engine asks of the window side: repaint, redraw rows, scroll,
// place the PM cursor, the status line, message boxes, beeps and the
// clipboard. The engine draws nothing itself; the editor windows implement
// this interface and install it with SetWindowServices. Until they do, a
// quiet implementation that does nothing stands in.
#pragma once
#include <string>
#include "os2/types.h"

struct TextView;
struct EditWindow;
struct EditCursor;
struct MainWindow;

// Message box styles the engine uses.
enum class BoxKind { Error, Warning, Question };
// Answers of a message box: 1 OK, 1120 Yes, 1122 No, 2 Cancel.
constexpr LONG kAnswerOk = 1;
constexpr LONG kAnswerYes = 1120;
constexpr LONG kAnswerNo = 1122;
constexpr LONG kAnswerCancel = 2;

class WindowServices {
public:
    virtual ~WindowServices() = default;

    virtual BOOL RepaintEditWindow(TextView* view, LONG eWnd, BOOL updateStatus) = 0;
    virtual void RepaintView(TextView* view, BOOL updateStatus) = 0;
    virtual void RedrawLines(EditWindow* wnd, LONG first, LONG last) = 0;
    virtual void RedrawAfterLineChange(TextView* view, LONG line, LONG offset, LONG delta) = 0;
    virtual void ScrollRows(TextView* view, LONG delta, LONG firstRow, LONG lastRow) = 0;
    virtual void ScrollColumns(TextView* view, LONG delta) = 0;
    virtual void SetScrollPositions(EditWindow* wnd) = 0;
    virtual void SetScrollRanges(EditWindow* wnd) = 0;
    virtual BOOL PositionCursor(EditWindow* wnd) = 0;
    virtual void ShowEditCursor(EditWindow* wnd, BOOL show) = 0;
    virtual BOOL RefreshScrollBarsAndCursor(EditCursor* cur, LONG eWnd) = 0;
    virtual void PaintPending(EditWindow* wnd) = 0;
    virtual void SetBlockShown(TextView* view, LONG hide) = 0;
    virtual void RedrawBlockChange(EditWindow* wnd) = 0;
    virtual void PlaceEditWindow(EditWindow* wnd, BOOL activate) = 0;
    virtual void RefreshToolButtons(MainWindow* main) = 0;
    virtual void StatusMessage(MainWindow* main, const std::string& text, LONG highlight,
                               LONG time, LONG keep, LONG beep) = 0;
    virtual void ClearStatusMessage(MainWindow* main, LONG flag) = 0;
    virtual void UpdateStatusFields(MainWindow* main) = 0;
    virtual void UpdateStatusPosition(MainWindow* main) = 0;
    virtual BOOL AddLineToCollector(MainWindow* main, LONG eWnd, LONG line) = 0;
    virtual void PostFillCollector(MainWindow* main, LONG eWnd) = 0;
    virtual void InvalidateEditWindow(EditWindow* wnd) = 0;
    // A modal message box; returns the answer.
    virtual LONG MessageBox(BoxKind kind, const std::string& title, const std::string& text) = 0;
    // Count times a beep of frequency 1, a pause, and a beep of frequency 2.
    virtual void BeepPattern(LONG freq1, LONG freq2, LONG duration, LONG count, LONG pause) = 0;
    // The clipboard: open, read its text, put a text, close.
    virtual BOOL OpenClipboard() = 0;
    virtual std::string QueryClipboardText() = 0;
    virtual BOOL SetClipboardText(const std::string& text) = 0;
    virtual void CloseClipboard() = 0;

    // A hint in the message field (from any thread, also while drawing is off).
    virtual void StatusHint(MainWindow* main, const std::string& text, LONG highlight) {
        StatusMessage(main, text, highlight, 1, 1, 0);
    }
    // A beep of a frequency and duration (ms), unless beeps are off.
    virtual void Beep(LONG /*frequency*/, LONG /*duration*/) {}
};

// The installed window side (never null).
WindowServices& Windows();
// Installs the window side; null puts the quiet stand-in back.
void SetWindowServices(WindowServices* services);
