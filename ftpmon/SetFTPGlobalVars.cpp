// SetFTPGlobalVars: the file manager hands over its blocks.
#include "ftpmon/BlockCheck.h"
#include "ftpmon/ModuleState.h"
#include "os2/pmwin.h"
#include <cstdio>
#include <cstring>

using namespace connview;

// Stores the five arguments before it looks at them, so even a call that ends in FALSE for a null
// block has replaced what ModuleState held.
extern "C" BOOL APIENTRY SetFTPGlobalVars(IniData* pIni, AppData* pApp, WndData* pWnd, FlagData* pFlag,
                                          LONG lReserved) {
    ModuleState& s = State();
    s.ini.store(pIni);
    s.app.store(pApp);
    s.wnd.store(pWnd);
    s.flag.store(pFlag);
    s.fifthArgument.store(lReserved);
    s.cxScreen.store(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    s.cyScreen.store(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    if (!pIni || !pApp || !pWnd || !pFlag) return FALSE;

    // Written ahead of the layout check, so the caller finds the version here even when the check
    // fails.
    std::snprintf(pApp->szFtpVersion, sizeof pApp->szFtpVersion, "%s", kVersion);
    const BlockFit fit = CheckBlocks(*pIni, *pApp, *pWnd, *pFlag);
    // Either result other than Fits brings a box and FALSE, the merely outdated one included.
    if (fit != BlockFit::Fits) {
        char text[96];
        std::snprintf(text, sizeof text,
                      fit == BlockFit::ShouldUpdate ? "The CONNVIEW.DLL %s is compatible but should be updated."
                                                    : "The CONNVIEW.DLL %s is not compatible.",
                      kVersion);
        WinMessageBox(HWND_DESKTOP, pWnd->hwndClient, text, "Tarnwell/2 warning", 0, MB_OK | MB_WARNING);
    }
    // Reset whatever the check said; ConnectionsWindow sets it to 1 after a successful open.
    pWnd->fFtpConnections = 0;
    return fit == BlockFit::Fits;
}
