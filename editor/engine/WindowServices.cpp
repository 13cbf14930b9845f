// The quiet stand-in for the window side, used until the editor windows
// install theirs: nothing is drawn, boxes answer Cancel.
#include "editor/engine/WindowServices.h"
#include <atomic>
#include "editor/engine/EngineContext.h"

namespace {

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
