// Reading and writing single EAs. Every length that a file's EA gives is
// bounded by the value's real size and by the caller's capacity.
#include "tarncore/EaAccess.h"
#include "shared/EaLists.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "os2/pmwin.h"
#include <cstring>

namespace tw {
namespace {

// Reads and writes single EAs as typed values: a type word, a length word and the data, low byte
// first. The readers get the raw bytes, mostly through QueryOneEa, check type and length and copy
// what fits into the caller's buffer. The writers go through WriteValue, which wraps the data,
// builds a one-entry list and sends it to the path. In the read calls the length field works both
// ways: it brings the buffer's capacity in and takes a length out, so a caller must set it again
// before each read.
USHORT Word(const unsigned char* p) { return USHORT(p[0] | (p[1] << 8)); }
void PutWord(unsigned char* p, USHORT v) { p[0] = BYTE(v); p[1] = BYTE(v >> 8); }

// A typed value: its type and data, the data length bounded by the bytes
// that are really there.
struct Typed { USHORT type = 0; const unsigned char* data = nullptr; USHORT length = 0; };
// The data pointer refers into value, which must therefore outlive t. A length word of 20 in a
// value of 10 bytes is cut to the 6 bytes that follow the header.
bool ParseTyped(const EaBuffer& value, Typed* t) {
    if (value.size() < 4) return false;
    t->type = Word(value.data());
    t->length = USHORT(std::min<size_t>(Word(value.data() + 2), value.size() - 4));
    t->data = value.data() + 4;
    return true;
}

// Any error from the query counts as no path, not just a missing file.
bool PathExists(const char* path) {
    FILESTATUS4 fs4{};
    return path && *path && DosQueryPathInfo(path, FIL_QUERYEASIZE, &fs4, sizeof fs4) == NO_ERROR;
}

// A value of n data bytes goes out as n + 5 bytes: type, length, data and
// a byte 0, as the files written by earlier versions hold them.
EaBuffer ValueBlock(USHORT type, const unsigned char* data, USHORT length) {
    // The zero fill supplies the last byte, and the length word does not count it: the text abc
    // gives 8 bytes with a length of 3. With no data the block is exactly 5 bytes, which
    // CreateFEAList turns into a removal of the EA.
    EaBuffer block(size_t(length) + 5, 0);
    PutWord(block.data(), type);
    PutWord(block.data() + 2, length);
    if (length) std::memcpy(block.data() + 4, data, length);
    return block;
}

// The block must fit the 16-bit value size of the list, so the data may be at most 65535 - 5 =
// 65530 bytes; the exported writers refuse more before they cast or call.
APIRET WriteValue(const char* path, const char* name, USHORT type, const unsigned char* data, USHORT length) {
    EaBuffer block = ValueBlock(type, data, length);
    EaBuffer list = CreateFEAList(name, block.data(), block.size());
    // The builder also gives an empty list for an empty name or one above 255 characters, so this
    // code covers a bad name as well. Its box has been shown by then, and callers do not report
    // the code again.
    if (list.empty()) return ERROR_NOT_ENOUGH_MEMORY;
    return WriteFeaList(path, list);
}

// The setting silences only the box; the callers still return their failure. Without the settings
// data the box is shown.
void ReportNoEaSupport() {
    IniData* ini = Ini();
    if (ini && ini->fSuppressEAWarning) return;
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP,
                  "The target device does not support EAs. The operation will continue.\n\nSet 'Suppress EA "
                  "support warning' in the setup notebook to disable this warning.\n\n",
                  "EA Write warning", 0, MB_MOVEABLE | MB_WARNING);
}

}  // namespace
}  // namespace tw

using namespace tw;

extern "C" BOOL APIENTRY EARead(PCSZ pszPath, PCSZ pszName, EAValue* pValue) {
    if (!pValue) return FALSE;
    USHORT capacity = pValue->cbValue;
    // Cleared once the capacity is saved, so that every failure below leaves a length of 0.
    pValue->cbValue = 0;
    if (!PathExists(pszPath) || !pszName || !*pszName) return FALSE;
    EaBuffer value;
    Typed t;
    // A missing EA comes back as NO_ERROR with no bytes, and ParseTyped then refuses it, so it
    // gives FALSE here.
    if (QueryOneEa(pszPath, pszName, &value) != NO_ERROR || !ParseTyped(value, &t)) return FALSE;
    pValue->usType = t.type;
    // The copy is cut to the capacity, but cbValue later gets the full length, so a result above
    // the capacity tells the caller that data was lost. A text of 20 in a buffer of 10 copies 10
    // bytes, puts the NUL over the last one and reports 20. With a null pbData only type and
    // length are returned.
    USHORT copy = std::min(t.length, capacity);
    if (copy && pValue->pbData) std::memcpy(pValue->pbData, t.data, copy);
    // A capacity of 0 has no room even for the NUL.
    if (t.type == kEatAscii && capacity > 0 && pValue->pbData) pValue->pbData[std::min<USHORT>(t.length, capacity - 1)] = 0;
    pValue->cbValue = t.length;
    return TRUE;
}

// Unlike EARead this accepts text only, and a file without the EA is a success with length 0 and
// an empty string.
extern "C" BOOL APIENTRY EAReadASCII(PCSZ pszPath, PCSZ pszName, PSZ pszBuf, PUSHORT pcb) {
    if (!pcb) return FALSE;
    USHORT capacity = *pcb;
    if (capacity && pszBuf) pszBuf[0] = 0;
    if (!PathExists(pszPath)) { *pcb = 0; return FALSE; }
    if (!pszName || !*pszName) return FALSE;
    EaBuffer value;
    if (QueryOneEa(pszPath, pszName, &value) != NO_ERROR) return FALSE;
    Typed t;
    if (value.empty()) { *pcb = 0; return TRUE; }  // no such EA: found, empty
    if (!ParseTyped(value, &t) || t.type != kEatAscii) { *pcb = 0; return FALSE; }
    if (capacity && pszBuf) {
        // One byte is kept for the NUL: a text of 20 in a buffer of 8 gives 7 characters and a
        // NUL, while *pcb becomes 20.
        USHORT copy = std::min<USHORT>(t.length, capacity - 1);
        std::memcpy(pszBuf, t.data, copy);
        pszBuf[copy] = 0;
    }
    *pcb = t.length;
    return TRUE;
}

// The caller brings the request and result lists in pPrepared, so no name is passed and no list is
// built here. The result goes into the caller's list.
extern "C" BOOL APIENTRY EAReadASCII2(PCSZ pszPath, PSZ pszBuf, PUSHORT pcb, PEAOP2 pPrepared) {
    if (!pcb) return FALSE;
    USHORT capacity = *pcb;
    if (capacity && pszBuf) pszBuf[0] = 0;
    *pcb = 0;
    if (!pszPath || !*pszPath || !pPrepared || !pPrepared->fpFEA2List) return FALSE;
    if (DosQueryPathInfo(pszPath, FIL_QUERYEASFROMLIST, pPrepared, sizeof *pPrepared) != NO_ERROR) return FALSE;
    auto entries = WalkFeaList(pPrepared->fpFEA2List);
    // Only the first entry is used. A length of 0 means that the file lacks the EA, which is FALSE
    // here, where EAReadASCII gives TRUE.
    if (entries.empty() || entries[0].cbValue == 0) return FALSE;
    EaBuffer value(entries[0].value, entries[0].value + entries[0].cbValue);
    Typed t;
    if (!ParseTyped(value, &t) || t.type != kEatAscii) return FALSE;
    if (capacity && pszBuf) {
        USHORT copy = std::min<USHORT>(t.length, capacity - 1);
        std::memcpy(pszBuf, t.data, copy);
        pszBuf[copy] = 0;
    }
    *pcb = t.length;
    return TRUE;
}

// Splits a multi-value EA into one record per entry. Each record's cbValue must hold the capacity
// of its own pbData on entry.
extern "C" BOOL APIENTRY EAReadMV(PCSZ pszPath, PCSZ pszName, USHORT usType, EAValue* pRecords, USHORT cRecords) {
    if (!pRecords || cRecords == 0) return FALSE;
    if (!PathExists(pszPath) || !pszName || !*pszName) { pRecords[0].cbValue = 0; return FALSE; }
    EaBuffer value;
    if (QueryOneEa(pszPath, pszName, &value) != NO_ERROR) { pRecords[0].cbValue = 0; return FALSE; }
    if (value.empty()) { pRecords[0].cbValue = 0; return TRUE; }
    if (value.size() < 6 || Word(value.data()) != usType || (usType != kEatMvmt && usType != kEatMvst)) {
        pRecords[0].cbValue = 0;
        return FALSE;
    }
    // The entries start after three words: the type, a word that is not used here, and the count.
    // In the single-type form one common type follows and each entry is length and data; in the
    // mixed form each entry has its own type first.
    size_t at = 6, end = value.size();
    USHORT count = Word(value.data() + 4);
    USHORT commonType = 0;
    if (usType == kEatMvst) {
        if (at + 2 > end) return FALSE;
        commonType = Word(value.data() + at);
        at += 2;
    }
    USHORT filled = 0;
    // The count comes from the file, so the size checks inside the loop end it early when the
    // bytes run out. Entries beyond cRecords are dropped and the call still succeeds.
    for (USHORT i = 0; i < count && i < cRecords; ++i) {
        USHORT type = commonType;
        if (usType == kEatMvmt) {
            if (at + 2 > end) break;
            type = Word(value.data() + at);
            at += 2;
        }
        if (at + 2 > end) break;
        USHORT length = USHORT(std::min<size_t>(Word(value.data() + at), end - at - 2));
        at += 2;
        EAValue& r = pRecords[i];
        USHORT capacity = r.cbValue;
        USHORT copy = type == kEatAscii ? (capacity ? std::min<USHORT>(length, capacity - 1) : 0)
                                         : std::min(length, capacity);
        if (copy && r.pbData) std::memcpy(r.pbData, value.data() + at, copy);
        if (type == kEatAscii && capacity && r.pbData) r.pbData[copy] = 0;
        r.usType = type;
        // This is the number of bytes stored, not the entry's full length as in EARead.
        r.cbValue = copy;
        // The step uses the full length even when the copy was cut, or the next entry would be
        // read from the middle of this one's data.
        at += length;
        filled = USHORT(i + 1);
    }
    // Records without an entry say so, rather than keeping their capacity.
    for (USHORT i = filled; i < cRecords; ++i) pRecords[i].cbValue = 0;
    return TRUE;
}

extern "C" BOOL APIENTRY EAWrite(PCSZ pszPath, PCSZ pszName, const EAValue* pValue) {
    // A value the EA format cannot hold is refused, not reported as written.
    if (!pszPath || !pszName || !pValue || pValue->cbValue >= 65531) return FALSE;
    // A length of 0 needs no data pointer and removes the EA.
    if (pValue->cbValue && !pValue->pbData) return FALSE;
    APIRET rc = WriteValue(pszPath, pszName, pValue->usType, pValue->pbData, pValue->cbValue);
    switch (rc) {
        case NO_ERROR:
            return TRUE;
        case ERROR_NOT_ENOUGH_MEMORY:
            return FALSE;  // the builder has shown its box
        case ERROR_NOT_DOS_DISK: {
            AppData* app = App();
            if (app) {
                // The lock covers both the text and the post, so that another thread taking it
                // cannot put its own text in between.
                std::lock_guard lock(PostLock());
                CopyText(app->szError, Format("The target EA file [EA DATA. SF] may be corrupt. rc[%lu]", (unsigned long)rc).c_str());
                PostErrorMsg(0, TRUE, 1);
            }
            return FALSE;
        }
        case ERROR_NOT_SUPPORTED:
        case ERROR_EAS_NOT_SUPPORTED:
            ReportNoEaSupport();
            return FALSE;
        default:
            // A sharing violation too: the EA was not written.
            PostMessage(rc, pszPath);
            return FALSE;
    }
}

extern "C" APIRET APIENTRY EAWriteASCII(PCSZ pszPath, PCSZ pszName, PCSZ pszText) {
    // Empty text writes nothing and leaves an existing EA as it is; it does not remove it.
    if (!pszText || !*pszText) return NO_ERROR;
    if (!pszPath || !pszName) return ERROR_INVALID_PARAMETER;
    size_t len = std::strlen(pszText);
    if (len >= 65531) return ERROR_INVALID_PARAMETER;
    APIRET rc = WriteValue(pszPath, pszName, kEatAscii, reinterpret_cast<const unsigned char*>(pszText), USHORT(len));
    if (rc == ERROR_NOT_SUPPORTED || rc == ERROR_EAS_NOT_SUPPORTED) ReportNoEaSupport();
    else if (rc != NO_ERROR && rc != ERROR_NOT_ENOUGH_MEMORY) PostMessage(rc, pszPath);
    return rc;
}

extern "C" BOOL APIENTRY SetCodePageEA(PCSZ pszPath, USHORT usCodePage) {
    unsigned char cp[2];
    PutWord(cp, usCodePage);
    // Code page 850 is 0x0352 and is stored as the bytes 52 03, the order in which
    // GetCodePageValue reads it.
    EAValue v{kEatBinary, 2, cp};
    return EAWrite(pszPath, ".CODEPAGE", &v);
}

extern "C" APIRET APIENTRY EASupportTest(PCSZ pszPath) {
    if (!pszPath || !*pszPath) return ERROR_EAS_NOT_SUPPORTED;
    // A .LONGNAME of any type and length proves that EAs are kept, and it
    // is the user's: it is never overwritten by the test.
    EaBuffer existing;
    if (QueryOneEa(pszPath, ".LONGNAME", &existing) == NO_ERROR && !existing.empty()) return NO_ERROR;
    static const unsigned char kTest[] = "DirEATest";
    // The length of 9 leaves out the NUL of the literal.
    APIRET rc = WriteValue(pszPath, ".LONGNAME", kEatAscii, kTest, 9);
    if (rc == ERROR_NOT_ENOUGH_MEMORY) return ERROR_EAS_NOT_SUPPORTED;
    if (rc != NO_ERROR) return rc;
    // A value of size 0 makes a list whose writing removes the EA again.
    EaBuffer removal = CreateFEAList(".LONGNAME", nullptr, 0);
    if (removal.empty()) return ERROR_NOT_ENOUGH_MEMORY;
    // A test value that cannot be removed again is a failure, not a pass.
    return WriteFeaList(pszPath, removal);
}
