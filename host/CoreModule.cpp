// Loading TARNCORE and resolving its exports.
#include "host/CoreModule.h"
#include "os2/doscalls.h"
#include "os2/errors.h"

namespace {

// F is deduced from the member passed in, so the pointer is cast to whatever signature CoreModule
// declares. Nothing compares that signature with the real export: a wrong ordinal that exists
// binds another function without an error. The error text is written on failure alone.
template <class F> bool ByOrdinal(HMODULE hmod, ULONG ordinal, F*& fn, std::string* error) {
    PFN p = nullptr;
    APIRET rc = DosQueryProcAddr(hmod, ordinal, nullptr, &p);
    fn = reinterpret_cast<F*>(p);
    if (rc != NO_ERROR) *error = "TARNCORE has no export with ordinal " + std::to_string(ordinal);
    return rc == NO_ERROR;
}

// Ordinal 0 makes DosQueryProcAddr go by the name instead.
template <class F> bool ByName(HMODULE hmod, const char* name, F*& fn, std::string* error) {
    PFN p = nullptr;
    APIRET rc = DosQueryProcAddr(hmod, 0, name, &p);
    fn = reinterpret_cast<F*>(p);
    if (rc != NO_ERROR) *error = std::string("TARNCORE has no export ") + name;
    return rc == NO_ERROR;
}

}  // namespace

// A name takes precedence over the ordinal. The module is not freed here, which keeps the returned
// pointer usable after the call; each successful load adds to the module's use count.
PFN ResolveExport(const char* module, ULONG ordinal, const char* name) {
    HMODULE hmod = 0;
    char failed[260] = {};
    if (DosLoadModule(failed, sizeof failed, module, &hmod) != NO_ERROR) return nullptr;
    PFN p = nullptr;
    return DosQueryProcAddr(hmod, name ? 0 : ordinal, name, &p) == NO_ERROR ? p : nullptr;
}

// When the load itself fails, failed holds the name of the module that caused it, which may be one
// that TARNCORE depends on, so it goes into the error text.
bool CoreModule::Load(std::string* error) {
    char failed[260] = {};
    if (APIRET rc = DosLoadModule(failed, sizeof failed, "TARNCORE", &hmod); rc != NO_ERROR) {
        *error = "TARNCORE could not be loaded (" + std::string(failed) + ", error " + std::to_string(rc) + ")";
        return false;
    }
    HMODULE m = hmod;
    // The chain stops at the first export that is missing, so the error names that one and the
    // pointers after it keep their null. Callers must therefore use none of them after a false
    // return. A function pointer added to CoreModule needs its entry here too, or it stays null
    // although Load succeeds.
    return ByOrdinal(m, 1, SetDLLGlobalVars, error) && ByOrdinal(m, 2, CreateCloseBtn, error) &&
           ByOrdinal(m, 3, GetCountryInfo, error) && ByOrdinal(m, 4, CommaFormat, error) &&
           ByOrdinal(m, 6, CenterDialog, error) && ByOrdinal(m, 7, RemoveMenuItems, error) &&
           ByOrdinal(m, 8, KybdDialogs, error) && ByOrdinal(m, 9, ResetModKeys, error) &&
           ByOrdinal(m, 10, SetModKeys, error) && ByOrdinal(m, 11, MsgBox, error) &&
           ByOrdinal(m, 12, UpdateDirData, error) && ByOrdinal(m, 13, AddAbout, error) &&
           ByOrdinal(m, 16, StartBrowser, error) && ByOrdinal(m, 18, TWHookInput, error) &&
           ByOrdinal(m, 19, CreateBubbleWindow, error) && ByOrdinal(m, 20, HelpDlgDllHelp, error) &&
           ByOrdinal(m, 21, AboutDlgProc, error) && ByOrdinal(m, 24, GetFileRecord, error) &&
           ByOrdinal(m, 25, GetSelectedRecords, error) && ByOrdinal(m, 32, SearchTree, error) &&
           ByOrdinal(m, 33, GetBranchSum, error) && ByOrdinal(m, 34, CountDirs, error) &&
           ByOrdinal(m, 40, UpdateThreadDisplay, error) && ByOrdinal(m, 41, GetRecord, error) &&
           ByOrdinal(m, 48, DisplayHelpPanel, error) && ByOrdinal(m, 50, EAReadASCII, error) &&
           ByOrdinal(m, 56, PostErrorMsg, error) && ByOrdinal(m, 57, PostWarnMsg, error) &&
           ByOrdinal(m, 58, PostInfoMsg, error) && ByOrdinal(m, 59, LogOpsMsg, error) &&
           ByOrdinal(m, 67, DoFilter, error) && ByOrdinal(m, 70, PostMessage, error) &&
           ByName(m, "FormatFileDate", FormatFileDate, error) && ByName(m, "FormatFileTime", FormatFileTime, error) &&
           ByName(m, "SelectTreeRecord", SelectTreeRecord, error) && ByName(m, "TwBlockRef", TwBlockRef, error) &&
           ByName(m, "TwBlockUnref", TwBlockUnref, error) && ByName(m, "TwBlockPtr", TwBlockPtr, error) && ByName(m, "TwFillPrintDefaults", TwFillPrintDefaults, error);
}
