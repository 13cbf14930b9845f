// The main window's menu bar with the Tools menu: one row per tool, shown
// only when the module export it needs has been found.
#pragma once
#include "os2/pmwin.h"
#include <cstddef>

struct ToolRow {
    USHORT id;          // command id (WM_COMMAND to the main client)
    const char* text;
    bool available;     // the row's export was found
};

inline constexpr USHORT kCmdFtpConnections = 3210;

// Puts the Tools menu with the available rows on the frame (nothing when no
// row is available).
void AddToolsMenu(HWND frame, const ToolRow* rows, size_t count);
