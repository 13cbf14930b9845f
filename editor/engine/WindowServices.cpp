// The quiet stand-in for the window side, used until the editor windows
// install theirs: nothing is drawn, boxes answer Cancel.
#include "WindowServices.h"
#include <atomic>
#include "EngineContext.h"

namespace {

class QuietWindowServices final : public WindowServices {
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

QuietWindowServices gQuiet;
std::atomic<WindowServices*> gInstalled{&gQuiet};

} // namespace

void WindowServices::EnableDrawing(TextView* view, BOOL on) {
    if (!view) return;
    view->Drawing.store(on ? 1 : 0);
    if (!on) return;
    RepaintView(view, 0);
    MainWindow* main = MainWindowAt(view->MainWnd);
    if (EditWindow* w = EditWindowAt(main, view->EWnd)) SetScrollRanges(w);
}

BOOL WindowServices::CheckViewMode(EditCursor* cur) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !buf->ReadOnly) return 0;
    StatusMessage(MainOf(cur), "View mode!", 0, 1, 1, 1);
    return 1;
}

WindowServices& Windows() { return *gInstalled.load(); }

void SetWindowServices(WindowServices* services) { gInstalled.store(services ? services : &gQuiet); }
