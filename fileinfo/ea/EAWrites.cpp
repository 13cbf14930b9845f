// Changing a file's EAs from the viewer: deleting the selected EA, splicing
// an edited element into the selected item and writing one item. Writes go
// straight to the file as one-entry lists, write-through; ".LONGNAME" and
// ".SUBJECT" are mirrored into the file manager's current file record.
#include "fileinfo/ea/EAViewer.h"
#include "shared/EaLists.h"
#include "fileinfo/ea/EaWords.h"
#include "shared/ErrorBox.h"
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "shared/MsgBox.h"
#include "tarncore/AppHeap.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/pmdlg.h"
#include "os2/pmmle.h"
#include "os2/pmcontainer.h"
#include "tarncore/tarncore.h"
#include <cstring>
#include <strings.h>

namespace tw::ea {
namespace {

// The current file record of the active directory window when it is `path`.
FileRecord* MirroredRecord(const char* path, DirWndData** pane) {
    DirWndData* dwd = ActivePane();
    if (!dwd) return nullptr;
    FileRecord* rec = TwDeref<FileRecord>(dwd->refFileRec);
    // File names are compared without regard to case, as the file system treats them.
    if (!rec || strcasecmp(rec->szName, path) != 0) return nullptr;
    *pane = dwd;
    // The pane is handed out only together with a matching record; otherwise the caller's pointer
    // keeps its value.
    return rec;
}

void InvalidateRecord(DirWndData* dwd, FileRecord* rec) {
    // The container message takes an array of record pointers, so the single record is wrapped in
    // an array of one.
    PVOID one[1] = {rec};
    WinSendMsg(dwd->hwndFiles, CM_INVALIDATERECORD, MPFROMP(one), MPFROM2SHORT(1, CMA_TEXTCHANGED));
}

APIRET SetEAs(const char* path, std::vector<BYTE>& list) {
    // For a set call this information level takes an EAOP2, whose fpFEA2List points at the list to
    // write. The list must begin with its own total length.
    EAOP2 op{};
    op.fpFEA2List = reinterpret_cast<PFEA2LIST>(list.data());
    return DosSetPathInfo(path, FIL_QUERYEASIZE, &op, sizeof op, DSPI_WRTTHRU);
}

}  // namespace

// Builds a new item around newValue and moves every reference from the old item to it. Pointers
// into the old value are turned into offsets first, because the old block is freed before they are
// set again. Until NewItem has succeeded nothing is changed, so a false result leaves the
// selection as it was.
bool ReplaceSelectedItem(HWND dlg, const ValueBytes& newValue, size_t movedFrom, ptrdiff_t delta) {
    ViewerState& v = V();
    EAItem* old = v.pFeaData;
    if (!old || newValue.size() > kMaxValue) return false;
    ValueSpan span = SelectedSpan();
    // A pointer that is null or outside the value becomes -1, which moved() passes through
    // unchanged.
    auto offsetOf = [&](const BYTE* p) -> ptrdiff_t { return p && span.Holds(p, 0) ? p - span.begin : -1; };
    // Places from movedFrom onward shift by delta. If a 14-byte element at offset 4 grows by 4
    // bytes, movedFrom is 18: offset 18 becomes 22, while the element's own offset 4 stays.
    auto moved = [&](ptrdiff_t at) { return at >= 0 && size_t(at) >= movedFrom ? at + delta : at; };
    ptrdiff_t groupAt = moved(offsetOf(v.pbGroup)), valueAt = moved(offsetOf(v.pbValue));
    EAItem* item = NewItem(old->fea.fEA, ItemName(old), newValue.data(), newValue.size());
    if (!item) return false;
    // NewItem starts with zeroed fields, so the view choice and the modified mark have to be
    // carried over.
    item->elementView = old->elementView;
    item->modified = old->modified;
    // Handles of the type lists are offsets + 1 into the value: those behind the change move.
    for (USHORT list : {kItemTypeList, kItemDataTypeList}) {
        SHORT lines = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
        for (SHORT i = 0; i < lines; ++i) {
            ULONG h = LONGFROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYITEMHANDLE, MPFROMSHORT(i), MPVOID));
            if (h == 0) continue;
            ptrdiff_t at = moved(ptrdiff_t(h - 1));
            // A place that no longer lies inside the new value gets handle 0, which TypeHandle
            // answers with null.
            ULONG nh = at >= 0 && size_t(at) < newValue.size() ? ULONG(at + 1) : 0;
            WinSendDlgItemMsg(dlg, list, LM_SETITEMHANDLE, MPFROMSHORT(i), MPFROMLONG(nh));
        }
    }
    // The line is found by the item it holds, not by the selection. If no line holds it, line
    // stays -1 and SetLineItem does nothing.
    SHORT line = -1, lines = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, kItemEAList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
    for (SHORT i = 0; i < lines; ++i)
        if (LineItem(dlg, i) == old) line = i;
    // The line is given the new item before the old one is freed, so it does not keep a handle to
    // a freed block.
    SetLineItem(dlg, line, item);
    FreeItem(old);
    v.pFeaData = item;
    BYTE* value = ItemValue(item);
    v.pbGroup = groupAt >= 0 && size_t(groupAt) < newValue.size() ? value + groupAt : value;
    // Unlike the group, the value pointer may stand right at the end of the value. Anything else
    // out of range falls back to the start.
    v.pbValue = valueAt >= 0 && size_t(valueAt) <= newValue.size() ? value + valueAt : value;
    v.groupLength = item->fea.cbValue;
    return true;
}

// Asks, writes the deletion to the file and only then changes the viewer. A refusal or an error
// before that point returns FALSE with the item and its line intact.
BOOL DeleteSelectedEA(HWND dlg) {
    ViewerState& v = V();
    EAItem* item = v.pFeaData;
    if (!item || !ItemName(item)[0] || !v.eaPath[0]) return FALSE;
    // The name is copied because it is still compared after the file write and the item itself is
    // freed further down.
    std::string name = ItemName(item);
    // An EA that holds data is never deleted unasked, whatever element shows.
    if (item->fea.cbValue > 4 || v.valueLength) {
        if (MsgBoxLines("", Format("Delete extended attribute ->  %s", name.c_str()).c_str(), "", 20, TRUE) != kTwMbidYes)
            return FALSE;
        // These EAs need a second confirmation, asked only after the first was answered with yes.
        if (name == ".CLASSINFO" || name == ".ICONPOS" || item->fea.fEA == 0x80) {
            if (MsgBoxLines("Deleting this EA is not recommended.", "Failure of the file or WPS may occur!",
                            Format("Delete %s anyway?", name.c_str()).c_str(), 20, TRUE) != kTwMbidYes)
                return FALSE;
        }
    }
    FILESTATUS3 st{};
    // The file is queried first so that a path that cannot be reached is reported as such and not
    // as a failed deletion.
    if (APIRET rc = DosQueryPathInfo(v.eaPath, FIL_STANDARD, &st, sizeof st)) {
        ShowErrorBox("Tarnwell/2", "DosQueryPathInfo error", GetOS2Error(rc), MB_ICONEXCLAMATION);
        return FALSE;
    }
    // An EA is deleted by setting it with a value of length zero, so the list holds just the name
    // and no data.
    EaBuffer list = CreateFEAList(name, nullptr, 0);
    if (list.empty()) {
        MsgBoxLines("", "Memory allocation error!", "Delete EA module", 39, TRUE);
        return FALSE;
    }
    if (APIRET rc = SetEAs(v.eaPath, list)) {
        ShowErrorBox("Tarnwell/2", "EA delete error!", GetOS2Error(rc), MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetStatus(dlg, Format("Deleted extended attribute %s", name.c_str()));
    DirWndData* pane = nullptr;
    if (FileRecord* rec = MirroredRecord(v.eaPath, &pane)) {
        if (name == ".LONGNAME") rec->szLongName[0] = 0;
        if (name == ".SUBJECT") rec->szSubject[0] = 0;
        if (name == ".LONGNAME" || name == ".SUBJECT") InvalidateRecord(pane, rec);
    }
    SHORT line = SelectedLine(dlg, kItemEAList);
    // The item is freed and each pointer to it cleared before the line is deleted. Deleting and
    // selecting lines can send notifications to the dialog, and their handlers must not find the
    // freed item.
    FreeItem(item);
    SetLineItem(dlg, line, nullptr);
    v.pFeaData = nullptr;
    v.pbGroup = v.pbValue = nullptr;
    if (v.eaCount) --v.eaCount;
    WinSetDlgItemText(dlg, kItemCount, Format("%d", int(v.eaCount)).c_str());
    // The size is capped before the cast: 70000 becomes 65535, where a plain cast would give 4464.
    v.fileEASize = USHORT(std::min<ULONG>(GetEASize(dlg, v.eaPath), 0xFFFF));
    WinSendDlgItemMsg(dlg, kItemEAList, LM_DELETEITEM, MPFROMSHORT(line), MPVOID);
    if (SHORT1FROMMR(WinSendDlgItemMsg(dlg, kItemEAList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)) == 0) {
        WinSetWindowText(v.valueField, "");
        ClearEAView(dlg);
    } else {
        // Selecting the first remaining line gives the viewer a current EA again.
        WinSendDlgItemMsg(dlg, kItemEAList, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    }
    return TRUE;
}

// Puts edited data into the selected item in memory only; the file is changed by WriteEA.
// DescribeElement finds the bytes the shown element covers, ReplaceElement builds the new value,
// and ReplaceSelectedItem installs it.
BOOL UpdateFeaData(HWND dlg, const void* data, USHORT length) {
    ViewerState& v = V();
    EAItem* item = v.pFeaData;
    ValueSpan span = SelectedSpan();
    if (!item || !v.pbValue || !span.Holds(v.pbValue, 0)) {
        SetStatus(dlg, "EA Data update error. Invalid pointer.");
        return FALSE;
    }
    size_t at = size_t(v.pbValue - span.begin);
    // An offset equal to the value's size stands for "no group"; DescribeElement accepts a group
    // only below that size.
    size_t groupAt = v.pbGroup && span.Holds(v.pbGroup, 0) ? size_t(v.pbGroup - span.begin) : span.size;
    Element e;
    std::string reason;
    if (!DescribeElement(span, at, groupAt, v.shown, &e, &reason)) {
        SetStatus(dlg, "EA Data update error. " + reason);
        return FALSE;
    }
    ValueBytes old(span.begin, span.begin + span.size), out;
    if (!ReplaceElement(old, e, static_cast<const BYTE*>(data), length, &out)) {
        SetStatus(dlg, "Data exceeds buffer size!");
        return FALSE;
    }
    // The difference is signed because an edit may shorten the value: 20 bytes becoming 17 gives
    // -3.
    ptrdiff_t delta = ptrdiff_t(out.size()) - ptrdiff_t(old.size());
    // Only what lies behind the old element moves, so the boundary is the element's end and not
    // its start.
    if (!ReplaceSelectedItem(dlg, out, e.at + e.oldSize, delta)) {
        MsgBoxLines("", "Memory allocation error!", "Update FEA", 39, TRUE);
        SetStatus(dlg, "EA Data update error. Memory allocation failed.");
        return FALSE;
    }
    // The old item has been freed by now, so item and span must not be used from here on.
    EAItem* now = v.pFeaData;
    // The element starts where the old one started and keeps its header.
    v.pbValue = ItemValue(now) + e.at;
    // A raw range has to follow its new size, or the next edit would replace too few or too many
    // bytes. A 20-byte range with a delta of -3 becomes 17.
    if (e.kind == ElementKind::Raw) v.shown.length = size_t(ptrdiff_t(e.oldSize) + delta);
    v.valueLength = USHORT(std::min<size_t>(length, 0xFFFF));
    now->modified = 1;
    v.valueUpdated = true;
    SHORT entryLine = SelectedLine(dlg, kItemDataTypeList);
    // When an entry inside a group is shown, its line in the data type list is pointed at the
    // entry's start again.
    if (v.pbValue != v.pbGroup && entryLine >= 0) SetTypeHandle(dlg, kItemDataTypeList, entryLine, v.pbValue);
    if (!CheckHeap(FALSE, "UpdateFeaData exit")) {
        SetStatus(dlg, "EA Data update error. Heap corrupted.");
        // The new value is already in the item at this point; FALSE reports the heap state and
        // does not undo the change.
        return FALSE;
    }
    return TRUE;
}

// Writes the item's own bytes to path. Text typed into the field counts as a change below but
// reaches the item through UpdateFeaData, not here.
BOOL WriteEA(HWND dlg, PCSZ path, EAItem* item) {
    ViewerState& v = V();
    if (!item) return FALSE;
    BOOL changed = BOOL(LONGFROMMR(WinSendMsg(v.valueField, MLM_QUERYCHANGED, MPVOID, MPVOID)));
    if (!item->modified && !changed) {
        MsgBoxLines("", "No data change detected!", "", 16, TRUE);
        return FALSE;
    }
    std::string name = ItemName(item);
    EaBuffer list(4 + FeaEntrySize(item->fea), 0);
    // The leading length counts its own four bytes as well. With an entry of 27 bytes the list is
    // 31 bytes long, and 31 is what is stored.
    ULONG cbList = ULONG(list.size());
    std::memcpy(list.data(), &cbList, 4);
    std::memcpy(list.data() + 4, &item->fea, FeaEntrySize(item->fea));
    // A next-entry offset of zero marks the last entry, and this list has just one.
    reinterpret_cast<FEA2*>(list.data() + 4)->oNextEntryOffset = 0;
    if (APIRET rc = SetEAs(path, list)) {
        ShowErrorBox("Tarnwell/2", "EA write error!", GetOS2Error(rc), MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetStatus(dlg, name.empty() ? std::string("Saved extended attribute.") : Format("Saved extended attribute %s.", name.c_str()));
    SHORT line = SelectedLine(dlg, kItemEAList);
    if (line >= 0 && LineItem(dlg, line) != item) {
        // The item came from another line: it takes the selected line only when no other line holds it.
        bool listed = false;
        SHORT lines = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, kItemEAList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
        for (SHORT i = 0; i < lines; ++i) listed = listed || LineItem(dlg, i) == item;
        if (!listed) SetLineItem(dlg, line, item);
    }
    // Both change marks are cleared only after a successful write, so a failed save can be tried
    // again.
    item->modified = 0;
    WinSendMsg(v.valueField, MLM_SETCHANGED, MPFROMLONG(FALSE), MPVOID);
    DirWndData* pane = nullptr;
    FileRecord* rec = name.empty() ? nullptr : MirroredRecord(path, &pane);
    if (rec && (name == ".SUBJECT" || name == ".LONGNAME")) {
        // The record takes the value's own text, not what the field shows.
        BYTE* value = ItemValue(item);
        std::string text;
        // The size test comes first so that the two words are not read from a shorter value. With
        // cbValue 12, a text length of 8 fits and 9 is refused.
        if (item->fea.cbValue >= 4 && Word(value) == kEatAscii && Word(value + 2) <= item->fea.cbValue - 4)
            text.assign(reinterpret_cast<char*>(value + 4), Word(value + 2));
        if (!text.empty()) {
            if (name == ".SUBJECT") {
                std::memset(rec->szSubject, 0, sizeof rec->szSubject);
                // One byte of the cleared buffer is left over, so a text that is cut still ends in
                // a zero.
                std::memcpy(rec->szSubject, text.data(), std::min(text.size(), sizeof rec->szSubject - 1));
                rec->pszSubject = rec->szSubject;
            } else {
                std::memset(rec->szLongName, 0, sizeof rec->szLongName);
                std::memcpy(rec->szLongName, text.data(), std::min(text.size(), sizeof rec->szLongName - 1));
                rec->pszLongName = rec->szLongName;
            }
            InvalidateRecord(pane, rec);
        }
    }
    v.fileEASize = USHORT(std::min<ULONG>(GetEASize(dlg, v.eaPath), 0xFFFF));
    ShowSelectedEA(dlg);
    return TRUE;
}

}  // namespace tw::ea
