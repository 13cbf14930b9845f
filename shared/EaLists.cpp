// EA list builders, walker and the two system calls behind every EA export.
#include "shared/EaLists.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MsgBox.h"
#include "shared/TextUtil.h"
#include <cstring>
#include <new>

namespace tw {
namespace {

// Builds the byte lists that the system's EA calls take, walks the lists they return, and makes
// the calls for one EA or a ready list. QueryOneEa joins most of it: it asks for the size of the
// path's EAs, builds a request and a result buffer, queries, and walks the result. For writing, a
// list from CreateFEAList or BuildFeaList goes to WriteFeaList. The three Create functions report
// a failure in a box and return an empty buffer, so callers test for empty and need no second
// message.
void AllocationBox(const char* builder, const char* line2 = "Memory allocation error!") {
    MsgBoxLine3(kTwNoLine, line2, builder, 39, TRUE);
}

size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

}  // namespace

EaBuffer CreateGEAList(const std::string& name) {
    // The name length is stored in one byte, hence the limit of 255.
    if (name.empty() || name.size() > 255) {
        AllocationBox("CreateGEAList");
        return {};
    }
    try {
        // The 10 extra bytes are 4 for cbList, 5 for the entry's fixed fields and 1 for the NUL,
        // so a name of 5 characters takes 15.
        EaBuffer buf(name.size() + 10, 0);
        auto* list = reinterpret_cast<GEA2LIST*>(buf.data());
        list->cbList = ULONG(buf.size());
        list->list[0].oNextEntryOffset = 0;
        list->list[0].cbName = BYTE(name.size());
        std::memcpy(list->list[0].szName, name.c_str(), name.size() + 1);
        return buf;
    } catch (const std::bad_alloc&) {
        AllocationBox("CreateGEAList");
        return {};
    }
}

EaBuffer CreateFEAList(const std::string& name, const unsigned char* value, size_t size) {
    if (name.empty() || name.size() > 255 || size > 0xFFFF) {
        AllocationBox("CreateFEAList");
        return {};
    }
    try {
        // The 13 extra bytes are 4 for cbList, 8 for the fixed fields and 1 for the NUL. The zero
        // fill also leaves the next offset and the flags at 0, which makes this the only entry and
        // not a critical one.
        EaBuffer buf(name.size() + size + 13, 0);
        auto* list = reinterpret_cast<FEA2LIST*>(buf.data());
        list->cbList = ULONG(buf.size());
        FEA2& fea = list->list[0];
        fea.cbName = BYTE(name.size());
        fea.cbValue = size == 5 ? 0 : USHORT(size);
        std::memcpy(fea.szName, name.c_str(), name.size() + 1);
        if (size) std::memcpy(fea.szName + name.size() + 1, value, size);
        return buf;
    } catch (const std::bad_alloc&) {
        AllocationBox("CreateFEAList");
        return {};
    }
}

EaBuffer CreateResultList(ULONG cb) {
    if (cb < 1 || cb > 0x2000A) {
        AllocationBox("CreateEAOPRd", "EA buffer size error!");
        LogDebugMsg(Format("EA buffer size error:  ulBuffer[%lu]", (unsigned long)cb).c_str(), FALSE);
        return {};
    }
    try {
        // Even for a cb of 1 the buffer holds a whole list header, so that setting cbList stays
        // inside it.
        EaBuffer buf(std::max<ULONG>(cb, sizeof(FEA2LIST)), 0);
        reinterpret_cast<FEA2LIST*>(buf.data())->cbList = ULONG(buf.size());
        return buf;
    } catch (const std::bad_alloc&) {
        AllocationBox("CreateEAOPRd", "EA buffer memory allocation error!");
        LogDebugMsg(Format("EA buffer memory allocation error:  ulBuffer[%lu]", (unsigned long)cb).c_str(), FALSE);
        return {};
    }
}

// Names are copied, but each value points into the list, which must outlive the result. Entries
// with an empty value are returned too.
std::vector<FeaEntry> WalkFeaList(const FEA2LIST* list) {
    std::vector<FeaEntry> out;
    if (!list || list->cbList < sizeof(ULONG) + sizeof(FEA2)) return out;
    const auto* base = reinterpret_cast<const unsigned char*>(list);
    size_t end = list->cbList, at = sizeof(ULONG);
    while (at + offsetof(FEA2, szName) <= end) {
        const auto* fea = reinterpret_cast<const FEA2*>(base + at);
        size_t nameAt = at + offsetof(FEA2, szName);
        size_t valueAt = nameAt + fea->cbName + 1;
        // An entry that has no name or would pass the end stops the walk, and the entries before
        // it are kept.
        if (fea->cbName == 0 || valueAt + fea->cbValue > end) break;
        out.push_back({std::string(fea->szName, fea->cbName), base + valueAt, fea->cbValue, fea->fEA});
        if (fea->oNextEntryOffset == 0) break;
        at += fea->oNextEntryOffset;
    }
    return out;
}

EaBuffer BuildFeaList(const std::vector<FeaEntry>& entries) {
    size_t total = sizeof(ULONG);
    for (const FeaEntry& e : entries) total += Align4(offsetof(FEA2, szName) + e.name.size() + 1 + e.cbValue);
    // Without entries cbList is just 4, yet the buffer still has the size of the whole structure.
    EaBuffer buf(std::max(total, sizeof(FEA2LIST)), 0);
    auto* list = reinterpret_cast<FEA2LIST*>(buf.data());
    list->cbList = ULONG(total);
    size_t at = sizeof(ULONG);
    for (size_t i = 0; i < entries.size(); ++i) {
        const FeaEntry& e = entries[i];
        auto* fea = reinterpret_cast<FEA2*>(buf.data() + at);
        // Must be the same sum as in the first loop, or the entries would outgrow the buffer. A
        // name of 6 and a value of 10 give 8 + 7 + 10 = 25, padded to 28.
        size_t len = Align4(offsetof(FEA2, szName) + e.name.size() + 1 + e.cbValue);
        fea->oNextEntryOffset = i + 1 < entries.size() ? ULONG(len) : 0;
        fea->fEA = e.fEA;
        fea->cbName = BYTE(e.name.size());
        fea->cbValue = e.cbValue;
        std::memcpy(fea->szName, e.name.c_str(), e.name.size() + 1);
        if (e.cbValue) std::memcpy(fea->szName + e.name.size() + 1, e.value, e.cbValue);
        at += len;
    }
    return buf;
}

APIRET QueryOneEa(const std::string& path, const std::string& name, EaBuffer* value) {
    // Cleared first, so that a failure never leaves an old value behind.
    value->clear();
    FILESTATUS4 fs4{};
    if (path.empty() || name.empty()) return ERROR_INVALID_PARAMETER;
    if (APIRET rc = DosQueryPathInfo(path.c_str(), FIL_QUERYEASIZE, &fs4, sizeof fs4)) return rc;
    EaBuffer gea = CreateGEAList(name);
    if (gea.empty()) return ERROR_NOT_ENOUGH_MEMORY;
    // The whole EA set fits in cbList, so one EA of it does too.
    EaBuffer result = CreateResultList(std::max<ULONG>(fs4.cbList, 24) + 12 + ULONG(name.size()) + 16);
    if (result.empty()) return ERROR_NOT_ENOUGH_MEMORY;
    EAOP2 op{reinterpret_cast<GEA2LIST*>(gea.data()), reinterpret_cast<FEA2LIST*>(result.data()), 0};
    if (APIRET rc = DosQueryPathInfo(path.c_str(), FIL_QUERYEASFROMLIST, &op, sizeof op)) return rc;
    // For a file without the EA the system returns the name with a length of 0, so value stays
    // empty and the result is still NO_ERROR.
    for (const FeaEntry& e : WalkFeaList(op.fpFEA2List))
        if (e.cbValue) value->assign(e.value, e.value + e.cbValue);
    return NO_ERROR;
}

// An entry whose value length is 0 removes that EA. EAs not named in the list are left alone.
APIRET WriteFeaList(const std::string& path, EaBuffer& list) {
    EAOP2 op{nullptr, reinterpret_cast<FEA2LIST*>(list.data()), 0};
    return DosSetPathInfo(path.c_str(), FIL_QUERYEASIZE, &op, sizeof op, DSPI_WRTTHRU);
}

}  // namespace tw
