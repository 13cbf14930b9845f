// TARNCORE loaded as the file manager loads it: DosLoadModule("TARNCORE")
// and its exports by ordinal (DosQueryProcAddr); the few helpers of our
// own that have no ordinal by name.
#pragma once
#include "tarncore/AppHeap.h"
#include "tarncore/tarncore.h"
#include <string>

struct CoreModule {
    HMODULE hmod = 0;
    ULONG(APIENTRY* SetDLLGlobalVars)(IniData*, AppData*, SizeQuery*, WndData*, FlagData*, TWData*, BblData*, HMODULE) = nullptr;
    HWND(APIENTRY* CreateCloseBtn)(HWND) = nullptr;
    ULONG(APIENTRY* GetCountryInfo)() = nullptr;
    PSZ(APIENTRY* CommaFormat)(ULONG, PSZ, BOOL, USHORT) = nullptr;
    BOOL(APIENTRY* CenterDialog)(HWND, HWND, LONG, LONG) = nullptr;
    HPOINTER(APIENTRY* RemoveMenuItems)(HWND) = nullptr;
    BOOL(APIENTRY* KybdDialogs)(HWND, USHORT, MPARAM) = nullptr;
    void(APIENTRY* SetModKeys)(USHORT) = nullptr;
    void(APIENTRY* ResetModKeys)() = nullptr;
    void(APIENTRY* UpdateDirData)(DirWndData*, DriveInfo*) = nullptr;
    USHORT(APIENTRY* MsgBox)(USHORT, PCSZ, USHORT, USHORT, BOOL) = nullptr;
    MRESULT(APIENTRY* AddAbout)(HWND) = nullptr;
    void(APIENTRY* StartBrowser)(PCSZ) = nullptr;
    BOOL(APIENTRY* TWHookInput)(HAB, struct _QMSG*, ULONG) = nullptr;
    void(APIENTRY* CreateBubbleWindow)(HWND, BblData*) = nullptr;
    MRESULT(APIENTRY* HelpDlgDllHelp)(HWND, ULONG, MPARAM, MPARAM) = nullptr;
    MRESULT(EXPENTRY* AboutDlgProc)(HWND, ULONG, MPARAM, MPARAM) = nullptr;
    FileRecord*(APIENTRY* GetFileRecord)(HWND, PCSZ) = nullptr;
    FileRecord*(APIENTRY* GetSelectedRecords)(DirWndData*) = nullptr;
    TreeRecord*(APIENTRY* SearchTree)(HWND, PCSZ) = nullptr;
    ULONG(APIENTRY* GetBranchSum)(HWND, PCSZ, PCSZ, BOOL, BOOL, BranchSums*) = nullptr;
    ULONG(APIENTRY* CountDirs)(DirWndData*, DriveInfo*) = nullptr;
    void(APIENTRY* UpdateThreadDisplay)() = nullptr;
    FileRecord*(APIENTRY* GetRecord)(HWND, PCSZ) = nullptr;
    void(APIENTRY* DisplayHelpPanel)(USHORT) = nullptr;
    void(APIENTRY* PostErrorMsg)(USHORT, BOOL, USHORT) = nullptr;
    void(APIENTRY* PostWarnMsg)(USHORT, BOOL) = nullptr;
    void(APIENTRY* PostInfoMsg)(USHORT, BOOL, BOOL, BOOL) = nullptr;
    void(APIENTRY* LogOpsMsg)(PCSZ) = nullptr;
    ULONG(APIENTRY* DoFilter)(PCSZ, PCSZ, ULONG, ULONG) = nullptr;
    void(APIENTRY* PostMessage)(ULONG, PCSZ) = nullptr;
    // Exports without an ordinal, and our own helpers.
    void(APIENTRY* FormatFileDate)(PSZ, FDATE) = nullptr;
    void(APIENTRY* FormatFileTime)(PSZ, FTIME) = nullptr;
    void(APIENTRY* SelectTreeRecord)(DirWndData*, DriveInfo*, TreeRecord*) = nullptr;
    BOOL(APIENTRY* EAReadASCII)(PCSZ, PCSZ, PSZ, PUSHORT) = nullptr;
    ULONG(APIENTRY* TwBlockRef)(const void*) = nullptr;
    void(APIENTRY* TwBlockUnref)(ULONG) = nullptr;
    void*(APIENTRY* TwBlockPtr)(ULONG) = nullptr;
    BOOL(APIENTRY* TwFillPrintDefaults)(IniData*) = nullptr;

    // Loads the library and resolves every export; the error text on failure.
    bool Load(std::string* error);
};

// An export of a module by ordinal (name null) or by name, loading the
// module on first use; null when the module or the export is missing.
PFN ResolveExport(const char* module, ULONG ordinal, const char* name);
