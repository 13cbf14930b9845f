// EA calls: the EA parts of the information calls and DosEnumAttribute.
#include "os2/fs/EaCalls.h"
#include "os2/fs/DiskFile.h"
#include "os2/fs/EaLists.h"
#include "os2/fs/EaStore.h"
#include "os2/fs/EaWriter.h"
#include "os2/fs/PathNames.h"
#include "os2/errors.h"
#include <strings.h>
#include <unistd.h>

namespace os2::fs {

APIRET EaListSize(const std::string& path, ULONG* cbList) {
    std::vector<Ea> eas;
    // On an error *cbList is left as it was.
    if (APIRET rc = ListEas(path, &eas)) return rc;
    *cbList = FeaListSize(eas);
    return NO_ERROR;
}

APIRET QueryEasFromList(const std::string& path, PEAOP2 eaop2) {
    if (!eaop2->fpGEA2List || !eaop2->fpFEA2List) return ERROR_INVALID_PARAMETER;
    std::vector<std::string> names;
    ULONG oError = 0;
    if (APIRET rc = ParseGeaList(eaop2->fpGEA2List, &names, &oError)) {
        // oError is passed back only for a list that could not be parsed; it is the offset of the
        // entry at fault.
        eaop2->oError = oError;
        return rc;
    }
    std::vector<Ea> all;
    if (APIRET rc = ListEas(path, &all)) return rc;
    std::vector<Ea> found;
    for (auto& name : names) {
        Ea ea{name, 0, ""};  // an absent EA comes back with an empty value
        // Case is ignored, and a match replaces the whole record, so the reply carries the stored
        // spelling of the name, not the requested one.
        for (auto& e : all)
            if (::strcasecmp(e.name.c_str(), name.c_str()) == 0) ea = e;
        found.push_back(std::move(ea));
    }
    // cbList is read as the room before WriteFeaList overwrites it with the size used.
    ULONG room = eaop2->fpFEA2List->cbList;
    if (!WriteFeaList(found, eaop2->fpFEA2List, room)) return ERROR_BUFFER_OVERFLOW;
    return NO_ERROR;
}

APIRET SetEasFromList(const std::string& path, PEAOP2 eaop2) { return WriteEas(path, eaop2); }

}  // namespace os2::fs

extern "C" APIRET APIENTRY DosEnumAttribute(ULONG ulRefType, PVOID pvFile, ULONG ulEntry, PVOID pvBuf, ULONG cbBuf,
                                            PULONG pulCount, ULONG ulInfoLevel) {
    if (ulInfoLevel != ENUMEA_LEVEL_NO_VALUE) return ERROR_INVALID_LEVEL;
    if (!pvFile || !pulCount || (!pvBuf && cbBuf) || ulEntry == 0) return ERROR_INVALID_PARAMETER;
    std::string path;
    if (ulRefType == ENUMEA_REFTYPE_PATH) {
        if (APIRET rc = os2::fs::ResolvePath(static_cast<PCSZ>(pvFile), &path)) return rc;
        // Checked here so that a missing file gets its own error code before the EAs are read.
        if (::access(path.c_str(), F_OK) != 0) return os2::fs::MissingCode(path);
    } else if (ulRefType == ENUMEA_REFTYPE_FHANDLE) {
        auto file = std::dynamic_pointer_cast<os2::fs::DiskFile>(os2::FindFileObject(*static_cast<PHFILE>(pvFile)));
        if (!file) return ERROR_INVALID_HANDLE;
        path = file->Path();
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    std::vector<os2::fs::Ea> eas;
    if (APIRET rc = os2::fs::ListEas(path, &eas)) return rc;
    // Entries are numbered from 1 by the caller.
    size_t first = ulEntry - 1;
    // Going past the last entry is no error: a count of 0 tells the caller that the enumeration is
    // over.
    if (first >= eas.size() || *pulCount == 0) {
        *pulCount = 0;
        return NO_ERROR;
    }
    ULONG n = os2::fs::WriteDenaEntries(eas, first, *pulCount, pvBuf, cbBuf);
    // There is at least one entry to write and one was asked for, so 0 can only mean that the
    // first did not fit. *pulCount then keeps its value.
    if (n == 0) return ERROR_BUFFER_OVERFLOW;
    *pulCount = n;
    return NO_ERROR;
}
