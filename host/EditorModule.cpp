// Loading QUILLPAD and resolving its exports by ordinal.
#include "host/EditorModule.h"
#include "os2/internal/DriveTable.h"
#include <dlfcn.h>
#include <cstdlib>

namespace {

// Looks up one export by ordinal and stores it in fn under its own function type, so that callers
// need no cast. The return value tells whether fn got an address.
template <class F> bool Resolve(HMODULE hmod, ULONG ordinal, F*& fn, std::string* error) {
    PFN pfn = nullptr;
    APIRET rc = DosQueryProcAddr(hmod, ordinal, nullptr, &pfn);
    fn = reinterpret_cast<F*>(pfn);
    if (rc != NO_ERROR || !fn) *error = "QUILLPAD has no export " + std::to_string(ordinal);
    return fn != nullptr;
}

}  // namespace

bool EditorModule::Load(std::string* error) {
    char failed[260] = {};
    APIRET rc = DosLoadModule(failed, sizeof failed, "QUILLPAD", &hmod);
    if (rc != NO_ERROR) {
        *error = "QUILLPAD could not be loaded (" + std::to_string(rc) + ")";
        return false;
    }
    // The chain stops at the first export that is missing, and error then names that ordinal.
    if (!Resolve(hmod, 1, SetGlobalVars, error) || !Resolve(hmod, 2, StartEditor, error) ||
        !Resolve(hmod, 3, GetEditWndHandle, error) || !Resolve(hmod, 4, SetCurFileWnd, error) ||
        !Resolve(hmod, 5, CloseQuillpad, error) || !Resolve(hmod, 6, AbortQuillpad, error))
        return false;
    Dl_info info{};
    // The address of a resolved export tells which file the loader picked. Links in that path are
    // followed first, so folder is where the library really lies; it stays empty when the lookup
    // fails.
    if (dladdr(reinterpret_cast<void*>(StartEditor), &info) && info.dli_fname) {
        char real[4096];
        std::string path = realpath(info.dli_fname, real) ? real : info.dli_fname;
        folder = os2::DrivePathOf(path.substr(0, path.find_last_of('/')));
    }
    return true;
}

void EditorModule::Free() {
    if (hmod) DosFreeModule(hmod);
    hmod = 0;
}
