// SetDLLGlobalVars: keeps the file manager's blocks and checks that they have
// the layout this library was built for.
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/TextUtil.h"
#include "os2/pmwin.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <cstring>

namespace tw {
// The dialog-control library's start-up: our controls need no set-up.
static ULONG StartControlLibrary() { return 1; }
}  // namespace tw

extern "C" ULONG APIENTRY SetDLLGlobalVars(IniData* pIni, AppData* pData, SizeQuery* pSize, WndData* pWnd,
                                           FlagData* pFlag, TWData* pTW, BblData* pBbl, HMODULE hmod) {
    using namespace tw;
    Globals& g = G();
    g.ini = pIni; g.app = pData; g.size = pSize; g.wnd = pWnd;
    g.flag = pFlag; g.tw = pTW; g.bbl = pBbl; g.hmod = hmod;
    g.cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    g.cyTitleBar = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);

    HWND owner = pWnd && pWnd->hwndClient ? pWnd->hwndClient : HWND_DESKTOP;
    if (!pData || !pIni || !pWnd || !pFlag || !pBbl) {
        // Pointers are shown as the 32-bit references the blocks use.
        std::string text = Format("TARNCORE.DLL did not initialize properly:  pData[%X]  pIniData[%X]  pWnd[%X]  "
                                  "pFlag[%X]  pBbl[%X]",
                                  TwBlockRef(pData), TwBlockRef(pIni), TwBlockRef(pWnd), TwBlockRef(pFlag),
                                  TwBlockRef(pBbl));
        WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "DLL Warning", 0, MB_OK | MB_WARNING);
        // The box's answer (OK) would look like a good start to the caller.
        return kTwMbidError;
    }
    ULONG minor = 0;
    if (DosQuerySysInfo(QSV_VERSION_MINOR, QSV_VERSION_MINOR, &minor, sizeof minor) == NO_ERROR) g.minorVersion = minor;

    ULONG sum = ULONG(pData->cb) + pWnd->cb + pFlag->cb + pBbl->cb;
    bool layoutOk = pIni->ulCheckValue == kTwIniCheckValue && sum == kTwBlockSizeSum;
    if (layoutOk && pIni->cb != kTwIniDataSize) {
        LogDebugMsg(Format("TARNCORE.DLL %s is compatible but should be updated. inidata[%d]   cb[%d]", kCoreVersion,
                           kTwIniDataSize, pIni->cb).c_str(), FALSE);
        WinMessageBox(HWND_DESKTOP, owner,
                      Format("The TARNCORE.DLL %s is compatible but should be updated. inidata[%d]   cb[%d]",
                             kCoreVersion, kTwIniDataSize, pIni->cb).c_str(),
                      "DLL Warning", 0, MB_OK | MB_WARNING);
    } else if (!layoutOk) {
        LogDebugMsg(Format("TARNCORE.DLL %s test:  initest[%lu]  s1[%lu]  s2[%lu]  Flag[%d]  Data[%d]  Bbl[%d]  Wnd[%d]",
                           kCoreVersion, (unsigned long)pIni->ulCheckValue, (unsigned long)sum,
                           (unsigned long)kTwBlockSizeSum, pFlag->cb, pData->cb, pBbl->cb, pWnd->cb).c_str(), FALSE);
        // OK goes on at the user's explicit choice, as the box says.
        ULONG answer = WinMessageBox(
            HWND_DESKTOP, owner,
            Format("The TARNCORE.DLL %s is not a compatible version.\n\nPress Cancel to abort.\n\n A program function "
                   "may fail or corruption may occur.\n\n", kCoreVersion).c_str(),
            "DLL Warning", 0, MB_OKCANCEL | MB_WARNING);
        if (answer == kTwMbidCancel) return kTwMbidCancel;
    }

    std::memset(pData->szCoreVersion, 0, sizeof pData->szCoreVersion);
    CopyText(pData->szCoreVersion, kCoreVersion);
    if (pData->szHomeDir[0]) CopyText(g.homeDir, pData->szHomeDir);
    return StartControlLibrary();
}
