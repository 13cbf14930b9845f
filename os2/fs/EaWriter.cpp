/*
 * Parses the FEA2LIST into Ea records before anything touches the file, then hands the whole set
 * to ChangeEas, where replaceAll alone decides between merging and replacing.
 */
#include "os2/fs/EaWriter.h"
#include "os2/fs/EaLists.h"
#include "os2/fs/EaStore.h"
#include "os2/errors.h"
#include <unistd.h>

namespace os2::fs {
namespace {

APIRET Write(const std::string& path, PEAOP2 eaop2, bool replaceAll) {
    if (!eaop2 || !eaop2->fpFEA2List) return ERROR_INVALID_PARAMETER;
    std::vector<Ea> eas;
    ULONG oError = 0;
    if (APIRET rc = ParseFeaList(eaop2->fpFEA2List, &eas, &oError)) {
        eaop2->oError = oError;
        return rc;
    }
    eaop2->oError = 0;
    return ChangeEas(path, eas, replaceAll);
}

}  // namespace

APIRET WriteEas(const std::string& path, PEAOP2 eaop2) { return Write(path, eaop2, false); }
APIRET ReplaceAllEas(const std::string& path, PEAOP2 eaop2) { return Write(path, eaop2, true); }

void RemoveAllEas(const std::string& path) {
    // An empty change list with replaceAll names nothing to keep, so every EA goes.
    ChangeEas(path, {}, true);
    std::string store = FallbackStoreOf(path);
    if (!store.empty()) ::unlink(store.c_str());
}

}  // namespace os2::fs
