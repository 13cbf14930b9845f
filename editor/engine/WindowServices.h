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
    // The clipboard: open, read its text, empty it, put a text (the
    // clipboard takes a copy), close. Each step reports failure as 0.
    virtual BOOL OpenClipboard() = 0;
    virtual std::string QueryClipboardText() = 0;
    virtual BOOL SetClipboardText(const std::string& text) = 0;
    virtual void CloseClipboard() = 0;
    virtual BOOL EmptyClipboard() { return 1; }
    virtual BOOL SetClipboardData(const char* text, LONG length) { return SetClipboardText(std::string(text, static_cast<size_t>(length))); }
    virtual BOOL CloseClipboardChecked() { return CloseClipboard(), 1; }

    // What the text-command executor and the block operations ask beyond
    // the calls above. The defaults let a window side that has not got
    // them yet work without them.
    //
    // A hint in the message field (from any thread, also while drawing is off).
    virtual void StatusHint(MainWindow* main, const std::string& text, LONG highlight) {
        StatusMessage(main, text, highlight, 1, 1, 0);
    }
    // Drawing of the view on (repaint, scroll ranges) or off.
    virtual void EnableDrawing(TextView* view, BOOL on);
    // "View mode!" with a beep for a read-only buffer; 1 then.
    virtual BOOL CheckViewMode(EditCursor* cur);
    virtual BOOL CreateEditCursor(EditWindow*) { return 1; }
    virtual void UpdateStatusButtons(MainWindow*) {}
    virtual void SetStatusButtonHilite(MainWindow*, ULONG /*button id*/, BOOL /*on*/) {}
    // Redraws toolbar item `item` of the layout.
    virtual void DrawToolButton(MainWindow*, LONG /*item*/, BOOL /*pressed*/) {}
    // A toolbar button is held down with the pointer right now.
    virtual BOOL ToolbarButtonPressed(MainWindow*) { return 0; }
    virtual void UpdateMenuEnables(MainWindow*) {}
    virtual void UpdateMenuChecks(MainWindow*) {}
    virtual void SetMenuItemChecked(MainWindow*, USHORT /*item*/, BOOL /*checked*/) {}
    virtual void ToggleSyncScroll(MainWindow*) {}
    virtual void SetMainTitle(MainWindow*, const char* /*name or null*/) {}
    virtual void SetEditWindowTitle(EditWindow*, LONG /*mWnd*/, LONG /*eWnd*/, LONG /*eBuf*/, const char* /*name*/) {}
    virtual void SetFrameTitle(MainWindow*, const std::string& /*title*/) {}
    virtual void SwitchModeMenus(MainWindow*, LONG /*eWnd*/, LONG /*eBuf*/) {}
    virtual void EnableHorizontalScroll(EditWindow*, BOOL /*on*/) {}
    // Asks to save a modified buffer before it is dropped: 0 cancelled, 1 go on.
    virtual LONG QuerySaveOnClose(MainWindow*, LONG /*eWnd*/, LONG /*eBuf*/) { return 1; }
    // The Collector (slot 10) and the Clipboard view (slot 11).
    virtual BOOL ShowCollector(MainWindow*) { return 0; }
    virtual BOOL StartCollectorFill(MainWindow*, LONG /*eWnd*/) { return 0; }
    virtual BOOL AddToCollector(MainWindow*, LONG /*eWnd*/) { return 0; }
    virtual BOOL ShowClipboardView(MainWindow*) { return 0; }
    // Posts WM_COMMAND with a menu item id (source menu) to the main
    // window's client.
    virtual BOOL PostMenuCommand(MainWindow*, USHORT /*item*/) { return 0; }
    // Sends WM_COMMAND with an id (source menu) to a window.
    virtual void SendCommand(HWND, USHORT /*id*/) {}
    // Posts a message to a window; 0 when the window is gone.
    virtual BOOL PostWindowMessage(HWND, ULONG /*msg*/, ULONG /*mp1*/, ULONG /*mp2*/) { return 0; }
    // The window still exists.
    virtual BOOL IsWindowAlive(HWND) { return 0; }
    // A beep of a frequency and duration (ms), unless beeps are off.
    virtual void Beep(LONG /*frequency*/, LONG /*duration*/) {}
};

// A window side that draws nothing, answers boxes with Cancel and has no
// clipboard: the stand-in until the editor windows install theirs, and a
// base for tools that need only a few of the calls.
class QuietWindowServices : public WindowServices {
public:
    BOOL RepaintEditWindow(TextView*, LONG, BOOL) override { return 1; }
    void RepaintView(TextView*, BOOL) override {}
    void RedrawLines(EditWindow*, LONG, LONG) override {}
    void RedrawAfterLineChange(TextView*, LONG, LONG, LONG) override {}
    void ScrollRows(TextView*, LONG, LONG, LONG) override {}
    void ScrollColumns(TextView*, LONG) override {}
    void SetScrollPositions(EditWindow*) override {}
    void SetScrollRanges(EditWindow*) override {}
    BOOL PositionCursor(EditWindow*) override { return 1; }
    void ShowEditCursor(EditWindow*, BOOL) override {}
    BOOL RefreshScrollBarsAndCursor(EditCursor*, LONG) override { return 1; }
    void PaintPending(EditWindow*) override {}
    void SetBlockShown(TextView*, LONG) override {}
    void RedrawBlockChange(EditWindow*) override {}
    void PlaceEditWindow(EditWindow*, BOOL) override {}
    void RefreshToolButtons(MainWindow*) override {}
    void StatusMessage(MainWindow*, const std::string&, LONG, LONG, LONG, LONG) override {}
    void ClearStatusMessage(MainWindow*, LONG) override {}
    void UpdateStatusFields(MainWindow*) override {}
    void UpdateStatusPosition(MainWindow*) override {}
    BOOL AddLineToCollector(MainWindow*, LONG, LONG) override { return 0; }
    void PostFillCollector(MainWindow*, LONG) override {}
    void InvalidateEditWindow(EditWindow*) override {}
    LONG MessageBox(BoxKind, const std::string&, const std::string&) override { return kAnswerCancel; }
    void BeepPattern(LONG, LONG, LONG, LONG, LONG) override {}
    BOOL OpenClipboard() override { return 0; }
    std::string QueryClipboardText() override { return {}; }
    BOOL SetClipboardText(const std::string&) override { return 0; }
    void CloseClipboard() override {}
};


// The installed window side (never null).
WindowServices& Windows();
// Installs the window side; null puts the quiet stand-in back.
void SetWindowServices(WindowServices* services);
