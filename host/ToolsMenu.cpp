/*
 * Gives a frame an action bar with a single "~Tools" pull-down, made from the rows marked
 * available. AddToolsMenu fills the pull-down through AddItem, then attaches it to the bar and has
 * the frame lay out its controls again.
 */
#include "ToolsMenu.h"

namespace {
constexpr USHORT kToolsMenu = 3200;

void AddItem(HWND menu, USHORT style, USHORT id, const char* text, HWND sub = 0) {
    MENUITEM mi{MIT_END, style, 0, id, sub, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}
}  // namespace

void AddToolsMenu(HWND frame, const ToolRow* rows, size_t count) {
    // Without an available row no window is created, so the frame never gets an empty menu.
    bool any = false;
    for (size_t i = 0; i < count; ++i) any = any || rows[i].available;
    if (!any || !frame) return;
    HWND bar = WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, frame, HWND_TOP,
                               FID_MENU, nullptr, nullptr);
    HWND tools = WinCreateWindow(HWND_OBJECT, WC_MENU, nullptr, 0, 0, 0, 0, 0, bar, HWND_TOP, kToolsMenu, nullptr, nullptr);
    for (size_t i = 0; i < count; ++i)
        if (rows[i].available) AddItem(tools, MIS_TEXT, rows[i].id, rows[i].text);
    AddItem(bar, MIS_TEXT | MIS_SUBMENU, kToolsMenu, "~Tools", tools);
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
}
