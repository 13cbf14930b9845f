// Menu and dialog templates as RT_MENU and RT_DIALOG resources hold them,
// with the parsers the window services use (WinLoadMenu, WinLoadDlg) and
// the encoders the resource compiler uses. All numbers little-endian,
// strings zero-terminated, no padding:
//
//   menu template   USHORT version (0), USHORT code page, USHORT item count, items
//   menu item       USHORT afStyle (MIS_*), USHORT afAttribute (MIA_*), USHORT id,
//                   text; when afStyle has MIS_SUBMENU (0x0010) a menu template follows
//   dialog template USHORT version (0), USHORT code page, one window item (the dialog)
//   window item     USHORT child count, ULONG style (WS_* and the class's), ULONG frame
//                   creation flags (FCF_*, 0 for controls), USHORT id, SHORT x, SHORT y,
//                   SHORT cx, SHORT cy (dialog units, from the parent's bottom left),
//                   class name ("#3" or a registered class), text, USHORT presentation
//                   parameter bytes + the bytes (a PRESPARAMS block: ULONG cb, then
//                   ULONG id, ULONG cb, bytes ... ), USHORT control data bytes + the
//                   bytes, then the child items
#pragma once
#include "os2/types.h"
#include <cstddef>
#include <string>
#include <vector>

namespace os2 {

struct MenuTemplateItem {
    USHORT style = 0;      // MIS_*
    USHORT attribute = 0;  // MIA_*
    USHORT id = 0;
    std::string text;
    std::vector<MenuTemplateItem> submenu;  // when style has MIS_SUBMENU
};

struct MenuTemplate {
    USHORT codePage = 0;
    std::vector<MenuTemplateItem> items;
};

struct DialogTemplateItem {
    ULONG style = 0;
    ULONG createFlags = 0;
    USHORT id = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    std::string className;
    std::string text;
    std::vector<unsigned char> presParams;  // a PRESPARAMS block, or empty
    std::vector<unsigned char> ctlData;
    std::vector<DialogTemplateItem> children;
};

// A visible control of a template built in code (sizes in dialog units).
inline DialogTemplateItem VisibleItem(const char* cls, const char* text, USHORT id, SHORT x, SHORT y, SHORT cx,
                                      SHORT cy, ULONG style) {
    DialogTemplateItem it;
    it.className = cls;
    it.text = text;
    it.id = id;
    it.x = x;
    it.y = y;
    it.cx = cx;
    it.cy = cy;
    it.style = style | 0x80000000L;  // WS_VISIBLE
    return it;
}

struct DialogTemplate {
    USHORT codePage = 0;
    DialogTemplateItem dialog;
};

constexpr USHORT kMenuItemSubmenu = 0x0010;  // MIS_SUBMENU

// false for bytes that are no complete template (never reads past size).
bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate* out);
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out);
std::vector<unsigned char> EncodeMenuTemplate(const MenuTemplate& menu);
std::vector<unsigned char> EncodeDialogTemplate(const DialogTemplate& dialog);

}  // namespace os2
