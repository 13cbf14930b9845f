// The desktop and object windows and the predefined window classes.
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/Frame.h"
#include "os2/pm/controls/Menu.h"
#include "os2/pm/controls/SystemControls.h"
#include "os2/internal/Display.h"

namespace os2::pm {

// Fills the class table with the predefined "#n" classes and creates the two root windows, the
// desktop and the object window. The classes go in first, because both roots take their procedure
// from class "#0". The last step paints the background over the whole desktop surface, once the
// desktop window is in the tree.
static MRESULT EXPENTRY DesktopWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) return nullptr;  // the desktop paints itself where it shows
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void AddClass(const char* name, PFNWP proc, ULONG style, ULONG bytes) {
    auto cls = std::make_shared<WindowClass>();
    cls->name = name;
    cls->proc = proc;
    cls->style = style;
    cls->cbWindowData = bytes;
    Ws().classes[name] = cls;
}

void RegisterSystemClasses() {
    auto& ws = Ws();
    // An existing desktop window means the setup has run, so a second call neither replaces the
    // classes nor builds the roots again.
    if (ws.windows.count(HWND_DESKTOP)) return;
    AddClass("#0", DesktopWndProc, 0, 0);
    AddClass("#1", FrameWndProc, CS_FRAME | CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_SAVEBITS, kFrameWindowBytes);
    AddClass("#3", ButtonWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    AddClass("#4", MenuWndProc, CS_SYNCPAINT, 8);
    AddClass("#5", StaticWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    AddClass("#8", ScrollBarWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    AddClass("#9", TitleBarWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    Surface& s = CurrentDisplay().Desktop();
    for (HWND h : {HWND_DESKTOP, HWND_OBJECT}) {
        auto w = std::make_shared<Window>();
        w->hwnd = h;
        w->cls = ws.classes["#0"];
        w->proc = w->cls->proc;
        // Only the desktop is visible and as large as the surface; the object window stays hidden
        // at 0 by 0.
        w->style = h == HWND_DESKTOP ? WS_VISIBLE : 0;
        w->cx = h == HWND_DESKTOP ? s.width : 0;
        w->cy = h == HWND_DESKTOP ? s.height : 0;
        w->created = true;
        AddWindow(h, w);
    }
    PaintDesktopBackground(Region(RECTL{0, 0, s.width, s.height}));
}

}  // namespace os2::pm
