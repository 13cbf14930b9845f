// ShowErrorBox: a plain message box owned by the main client.
#include "shared/ErrorBox.h"
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"

namespace tw {

USHORT ShowErrorBox(const char* pszCaption, const char* pszText1, const char* pszText2, ULONG flStyle) {
    std::string text = Format("%s\n\n%s", pszText1 ? pszText1 : "", pszText2 ? pszText2 : "").substr(0, 127);
    // A disabled file container would not repaint behind the box.
    DirWndData* pane = ActivePane();
    HWND files = pane && IsLiveWindow(pane->hwndFiles) && !WinIsWindowEnabled(pane->hwndFiles) ? pane->hwndFiles : 0;
    if (files) WinEnableWindowUpdate(files, TRUE);
    WndData* wnd = Wnd();
    HWND owner = wnd && IsLiveWindow(wnd->hwndClient) ? wnd->hwndClient : HWND_DESKTOP;
    ULONG answer = WinMessageBox(HWND_DESKTOP, owner, text.c_str(), pszCaption ? pszCaption : "", 0, flStyle | MB_MOVEABLE);
    if (files) WinEnableWindowUpdate(files, FALSE);
    return USHORT(answer);
}

}  // namespace tw
