// The whole EA set of a file: listing, copying and removing it, the code-page
// EA and the EA size. Every EA is listed, however many names the file has.
#include "tarncore/EaAccess.h"
#include "shared/EaLists.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"
#include "os2/pmcontainer.h"
#include "tarncore/AppHeap.h"
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace tw {
namespace {

// Handles all EAs of a file together. GetFileEA first enumerates the names and value sizes, then
// fetches all the values with one query into a single list. Copying, removing and the code-page
// lookup each take such a list, walk it or pass it on, and release it with FreeFileEA. They treat
// a null list as nothing to do. The EA size takes another path: GetEASize asks a find call for it,
// and ShowEASize displays it and updates the active pane's record.
struct EaName { std::string name; USHORT cbValue; };

// Rounds up to a multiple of 4, as entries in an EA list must start on such a boundary: 9 becomes
// 12 and 12 stays 12.
size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

// Every EA name of a path, from as many DosEnumAttribute calls as it takes.
APIRET EnumerateAll(const char* path, std::vector<EaName>* names) {
    std::vector<unsigned char> buf(8192);
    // Entries are numbered from 1.
    ULONG entry = 1;
    for (;;) {
        // Set anew on each pass, because the call replaces it with the number returned. This value
        // asks for as many entries as fit.
        ULONG count = 0xFFFFFFFF;
        APIRET rc = DosEnumAttribute(ENUMEA_REFTYPE_PATH, const_cast<char*>(path), entry, buf.data(), ULONG(buf.size()),
                                     &count, ENUMEA_LEVEL_NO_VALUE);
        // Nothing was taken from the failed call, so the same entry is asked for again with twice
        // the room. The buffer stops growing at 1 MB, and an overflow at that size is returned as
        // an error.
        if (rc == ERROR_BUFFER_OVERFLOW && buf.size() < (1u << 20)) {
            buf.resize(buf.size() * 2);
            continue;
        }
        if (rc != NO_ERROR) return rc;
        // The normal end: after the last batch one more call finds nothing.
        if (count == 0) return NO_ERROR;
        size_t at = 0;
        for (ULONG i = 0; i < count && at + offsetof(DENA2, szName) <= buf.size(); ++i) {
            const auto* d = reinterpret_cast<const DENA2*>(buf.data() + at);
            names->push_back({std::string(d->szName, d->cbName), d->cbValue});
            if (!d->oNextEntryOffset) break;
            // The offset counts from the current entry, not from the start of the buffer.
            at += d->oNextEntryOffset;
        }
        entry += count;
    }
}

void ReportEnumFailure(const char* path, APIRET rc) {
    // A path of up to three characters, such as a drive's root, is reported by a posted message;
    // longer ones get a box that waits for an answer.
    if (std::strlen(path) <= 3) return PostMessage(rc, path);
    std::string text = std::string("DosEnumAttribute error\n\n") + GetOS2Error(rc);
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Tarnwell/2", 0, MB_WARNING);
}

void PostEaWarning(const std::string& text) {
    AppData* app = App();
    if (!app) return;
    // Held over both steps, so that the warning text and its post stay together.
    std::lock_guard lock(PostLock());
    CopyText(app->szWarn, text.c_str());
    PostWarnMsg(0, TRUE);
}

// The named EAs with their values, as a list in memory that FreeFileEA frees.
PFEA2LIST GetEAs(const std::vector<EaName>& names, const char* path) {
    // A file without EAs gives null, just as a failure does.
    if (names.empty() || !path || !*path) return nullptr;
    size_t geaSize = sizeof(ULONG), feaSize = sizeof(ULONG);
    for (const EaName& n : names) {
        // Both sizes must match the layout the system uses. For a name of 5 characters and a value
        // of 20 bytes the request entry takes 5 + 6 = 11, rounded to 12, and the result entry 8 +
        // 6 + 20 = 34, rounded to 36.
        geaSize += Align4(offsetof(GEA2, szName) + n.name.size() + 1);
        feaSize += Align4(offsetof(FEA2, szName) + n.name.size() + 1 + n.cbValue);
    }
    auto* gea = static_cast<unsigned char*>(std::calloc(1, geaSize));
    // The result must come from the C heap, since FreeFileEA releases it with free.
    auto* fea = static_cast<unsigned char*>(std::calloc(1, feaSize));
    if (!gea || !fea) {
        std::free(gea);
        std::free(fea);
        PostEaWarning(Format("GetEAs memory allocation error:  FileName[%s]  Bytes[%lu]", path,
                             (unsigned long)(geaSize + feaSize)));
        return nullptr;
    }
    size_t at = sizeof(ULONG);
    for (size_t i = 0; i < names.size(); ++i) {
        auto* g = reinterpret_cast<GEA2*>(gea + at);
        size_t len = Align4(offsetof(GEA2, szName) + names[i].name.size() + 1);
        // An offset of 0 marks the last entry; every other one leads to its successor.
        g->oNextEntryOffset = i + 1 < names.size() ? ULONG(len) : 0;
        g->cbName = BYTE(names[i].name.size());
        std::memcpy(g->szName, names[i].name.c_str(), names[i].name.size() + 1);
        at += len;
    }
    reinterpret_cast<GEA2LIST*>(gea)->cbList = ULONG(geaSize);
    // Tells the system how much room the result has.
    reinterpret_cast<FEA2LIST*>(fea)->cbList = ULONG(feaSize);
    EAOP2 op{reinterpret_cast<GEA2LIST*>(gea), reinterpret_cast<FEA2LIST*>(fea), 0};
    APIRET rc = DosQueryPathInfo(path, FIL_QUERYEASFROMLIST, &op, sizeof op);
    // The request is needed only for the call, so it is freed before the result is looked at.
    std::free(gea);
    if (rc != NO_ERROR) {
        CheckHeap(TRUE, "GetEAs");
        PostEaWarning(Format("GetEAs error:  pszName[%s]  rc[%lu]  GEASize[%lu]  FEASize[%lu]", path,
                             (unsigned long)rc, (unsigned long)geaSize, (unsigned long)feaSize));
        std::free(fea);
        return nullptr;
    }
    return reinterpret_cast<PFEA2LIST>(fea);
}

}  // namespace
}  // namespace tw

using namespace tw;

// The caller owns the list and must give it to FreeFileEA. Enumeration and query errors have been
// reported when null comes back.
extern "C" PFEA2LIST APIENTRY GetFileEA(PCSZ pszPath) {
    if (!pszPath || !*pszPath) return nullptr;
    std::vector<EaName> names;
    APIRET rc = EnumerateAll(pszPath, &names);
    if (rc != NO_ERROR) {
        ReportEnumFailure(pszPath, rc);
        return nullptr;
    }
    return GetEAs(names, pszPath);
}

extern "C" void APIENTRY FreeFileEA(PFEA2LIST pList) { std::free(pList); }

extern "C" APIRET APIENTRY CopyEAs(PCSZ pszSource, PCSZ pszTarget) {
    PFEA2LIST list = GetFileEA(pszSource);
    if (!list) return NO_ERROR;
    APIRET rc = NO_ERROR;
    if (pszTarget && *pszTarget) {
        // The list that was read serves unchanged as the list to write. EAs of the target under
        // other names stay.
        EAOP2 op{nullptr, list, 0};
        rc = DosSetPathInfo(pszTarget, FIL_QUERYEASIZE, &op, sizeof op, DSPI_WRTTHRU);
    }
    FreeFileEA(list);
    return rc;
}

extern "C" BOOL APIENTRY DeleteAllFileEAS(PCSZ pszPath) {
    if (!pszPath) return FALSE;
    PFEA2LIST list = GetFileEA(pszPath);
    if (!list) return TRUE;
    for (const FeaEntry& e : WalkFeaList(list)) {
        // An entry without a value removes that EA. They go one at a time, so after a failure the
        // ones already removed stay removed.
        EaBuffer one = CreateFEAList(e.name, nullptr, 0);
        APIRET rc = one.empty() ? ERROR_NOT_ENOUGH_MEMORY : WriteFeaList(pszPath, one);
        if (rc != NO_ERROR) {
            LogDebugMsg(Format("EA Error: %s", GetOS2Error(rc)).c_str(), FALSE);
            FreeFileEA(list);
            return FALSE;
        }
    }
    // Released only after the loop, because the entries' values point into the list.
    FreeFileEA(list);
    return TRUE;
}

// Gives 0 when there is no usable code page.
extern "C" USHORT APIENTRY GetCodePageValue(PCSZ pszPath) {
    if (!pszPath) return 0;
    PFEA2LIST list = GetFileEA(pszPath);
    if (!list) return 0;
    USHORT cp = 0;
    for (const FeaEntry& e : WalkFeaList(list)) {
        // Type, length and the code page word must all be there.
        if (e.name != ".CODEPAGE" || e.cbValue < 6) continue;
        USHORT type = USHORT(e.value[0] | (e.value[1] << 8));
        USHORT length = USHORT(e.value[2] | (e.value[3] << 8));
        if (type != kEatBinary || length < 2) continue;
        cp = USHORT(e.value[4] | (e.value[5] << 8));
        // A stored 0 does not end the search.
        if (cp) break;
    }
    FreeFileEA(list);
    return cp;
}

extern "C" ULONG APIENTRY GetEASize(HWND hwndDlg, PCSZ pszPath) {
    if (!pszPath || !*pszPath) return 0;
    // Asks for a handle of its own, which is closed as soon as the one match is read.
    HDIR hdir = HDIR_CREATE;
    FILEFINDBUF4 found{};
    ULONG count = 1;
    APIRET rc = DosFindFirst(pszPath, &hdir, FILE_ARCHIVED | FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY,
                             &found, sizeof found, &count, FIL_QUERYEASIZE);
    if (rc == NO_ERROR) DosFindClose(hdir);
    return ShowEASize(hwndDlg, pszPath, rc == NO_ERROR ? found.cbList : 0);
}

ULONG tw::ShowEASize(HWND hwndDlg, PCSZ pszPath, ULONG cbList) {
    // A list of 4 bytes is just its own length field and means no EAs. Otherwise half of cbList is
    // taken, so 120 gives 60.
    ULONG size = cbList >= 5 ? cbList / 2 : 0;
    if (hwndDlg) SetItemText(hwndDlg, 12006, Format("%lu", (unsigned long)size));
    if (DirWndData* pane = ActivePane()) {
        FileRecord* rec = TwDeref<FileRecord>(pane->refFileRec);
        // The path is compared without regard to case, and a record that already has this size is
        // not redrawn.
        if (rec && rec->szName[0] && strcasecmp(FieldText(rec->szName).c_str(), pszPath) == 0 && rec->cbEA != size) {
            // The record's field has 16 bits, so 70000 is stored as 65535, while the item and the
            // return value keep the full size.
            rec->cbEA = USHORT(std::min<ULONG>(size, 0xFFFF));
            // Sent, so that the record list lives while the container reads it.
            PRECORDCORE recs[1] = {reinterpret_cast<PRECORDCORE>(rec)};
            WinSendMsg(pane->hwndFiles, CM_INVALIDATERECORD, MPFROMP(recs), MPFROM2SHORT(1, CMA_TEXTCHANGED));
        }
    }
    return size;
}
