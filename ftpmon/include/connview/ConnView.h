// CONNVIEW's exports: the FTP connections monitor. The file manager loads
// libconnview.so as the module "CONNVIEW", hands it four of its blocks with
// SetFTPGlobalVars and opens the "FTP Connections" window with
// FTPConnections. The window mirrors the FTP daemon's hosts and connections
// from the daemon's pipe on threads of its own.
#pragma once
#include "os2/types.h"
#include "tarncore/AppData.h"
#include "tarncore/FlagData.h"
#include "tarncore/IniData.h"
#include "tarncore/WndData.h"
#include <cstddef>

#pragma pack(push, 1)
// What FTPConnections hands its caller: 148 bytes, zero-filled.
struct ConnWindowHandle {
    HWND frame;        // the FTP Connections frame; 0 again once the window has ended
    LONG reserved;     // always 0
    HEV closedEvent;   // posted when the window ends
    USHORT lastError;  // the last FTP error code (0xEE00..0xEE0C) shown in a connection's text
    BYTE reserved2[134];
};
#pragma pack(pop)
static_assert(sizeof(ConnWindowHandle) == 148);
static_assert(offsetof(ConnWindowHandle, frame) == 0);
static_assert(offsetof(ConnWindowHandle, reserved) == 4);
static_assert(offsetof(ConnWindowHandle, closedEvent) == 8);
static_assert(offsetof(ConnWindowHandle, lastError) == 12);

#define CONNVIEW_EXPORT __attribute__((visibility("default")))

extern "C" {

// Keeps the blocks (any may be null) and checks their layout; a block
// layout that does not fit only brings a warning box. TRUE when all four
// blocks were given and fit.
CONNVIEW_EXPORT BOOL APIENTRY SetFTPGlobalVars(IniData* pIni, AppData* pApp, WndData* pWnd, FlagData* pFlag,
                                               LONG lReserved);

// Opens the FTP Connections window on a thread of its own and returns its
// handle block once the window, the daemon's pipe and the reader are up;
// null (after a box or a line in "tw_error.log") otherwise. One window at a
// time: the caller does not call it again while the window is open. The
// block and its closedEvent stay valid until the next call or until the
// module is freed; a caller that waits on closedEvent does not touch the
// block after it was posted.
CONNVIEW_EXPORT ConnWindowHandle* APIENTRY FTPConnections(void);

}  // extern "C"
