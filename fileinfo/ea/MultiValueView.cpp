// Multi-value EAs in the viewer: the Type list holds the groups of the
// value, the Data type list the entries of the selected group (8 of each
// at most), and the selected entry is shown by its type.
#include "fileinfo/ea/EAViewer.h"
#include "fileinfo/ea/EaWords.h"
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include "os2/pmdlg.h"
#include "os2/pmmle.h"

namespace tw::ea {
namespace {

// Walks a multi-value EA in place, fills the two lists from it and shows the entry picked there.
// ShowMultiValueEA lists the groups and selects the first; ShowSelectedMVGroup answers a chosen
// group and passes on to FillMVElementList or ShowSelectedMVElement, and the latter picks hex,
// text or icon by the entry's type. List lines carry addresses inside the value, while pbGroup,
// pbValue and valueLength in the shared ViewerState carry the position from one step to the next.
// pbGroup has to be set before an entry is read, because the entries of an MVST group take their
// type from the group.
constexpr int kListItems = 8;

// Null means that the type is no group. ShowMultiValueEA ends its walk on that, so a type given a
// text here is also let into the Type list.
const char* GroupText(USHORT type) {
    switch (type) {
        case kEatAsn1: return "ASN.1";
        case kEatMvmt: return "MVMT";
        case kEatMvst: return "MVST";
        default: return nullptr;
    }
}

const char* EntryText(USHORT type, USHORT groupType) {
    switch (type) {
        case kEatBinary: return "Binary";
        case kEatAscii: return "Ascii";
        case kEatBitmap: return "Bitmap";
        case kEatMetafile: return "Metafile";
        case kEatIcon: return "Icon";
        case kEatAsciiz: return "Ascii Zero";
        case kEatAsciizFn: return "Ascii Zero FN";
        case kEatAsciizEa: return "Ascii Zero EA";
        default: return groupType == 0xFFFF ? "Invalid" : "Unknown";
    }
}

// True for types whose data is bounded by a length word or a closing zero. For other types
// FillMVElementList puts the rest of the value into the hex view.
bool KnownEntryType(USHORT type) {
    return IsLengthPrefixed(type) || IsZeroTerminated(type);
}

// Lines go in at the end, so list order is walk order, and each one remembers the address of its
// group or entry. LM_INSERTITEM answers with a negative code on failure; there is then no line to
// hang the address on.
SHORT Append(HWND dlg, USHORT list, const char* text, const BYTE* handle) {
    SHORT line = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text))));
    if (line >= 0) SetTypeHandle(dlg, list, line, handle);
    return line;
}

// The number wins over the flag: type 0x8001 gives "Binary data [0x8001]" even when invalid is
// true. The flag decides only for types up to and including 0x8000.
void UnknownDataText(HWND dlg, USHORT type, bool invalid) {
    std::string text = type > 0x8000 ? Format("Binary data [0x%.4X]", unsigned(type)) : invalid ? "Invalid data" : "Unknown data type";
    WinSetDlgItemText(dlg, kItemDataView, text.c_str());
}

// The EA of the selected line, made the selected EA; null without one.
EAItem* TakeSelectedLine(HWND dlg) {
    ViewerState& v = V();
    EAItem* item = LineItem(dlg, SelectedLine(dlg, kItemEAList));
    if (!item) return nullptr;
    v.pFeaData = item;
    if (item->elementView && !v.mvWholeView) NarrowEAList(dlg);
    return item;
}

}  // namespace

// Returns the count from the outer header, or 0 for a corrupt value. The count can be larger than
// the number of lines, since the list stops at eight.
USHORT ShowMultiValueEA(HWND dlg, const void* value) {
    ViewerState& v = V();
    ValueSpan span = SelectedSpan();
    auto* header = static_cast<const BYTE*>(value);
    MvHeader h;
    if (!ReadMvHeader(span, header, &h)) {
        ShowCorruptEA(dlg);
        return 0;
    }
    const BYTE* group = header;
    USHORT codePage = h.codePage;
    // A wrapper puts its own header in front, so the groups begin 4 bytes in. The code page then
    // comes from the inner header; if that cannot be read, the outer one stays in use.
    if (h.wrapper) {
        group = header + 4;  // the inner header
        MvHeader inner;
        if (ReadMvHeader(span, group, &inner)) codePage = inner.codePage;
    }
    // The bounds test has to precede the two Word reads. A group whose first two words are equal
    // is treated as corrupt.
    if (h.count == 0 || !span.Holds(group, 4) || Word(group) == Word(group + 2)) {
        ShowCorruptEA(dlg);
        return 0;
    }
    v.pbGroup = const_cast<BYTE*>(group);
    NarrowEAList(dlg);
    HWND types = WinWindowFromID(dlg, kItemTypeList);
    WinEnableWindowUpdate(types, FALSE);
    WinSendMsg(types, LM_DELETEALL, MPVOID, MPVOID);
    const BYTE* at = group;
    // In a plain group h.count counts entries, not groups, so it is the end of the value that
    // stops the walk after one line; in a wrapper it counts the groups.
    for (int listed = 0; listed < h.count && listed < kListItems && at < span.End(); ++listed) {
        // An unlisted type ends the list quietly and keeps the lines so far, unlike a bad length
        // below, which reports the value as corrupt.
        if (!span.Holds(at, 2) || !GroupText(Word(at))) break;
        Append(dlg, kItemTypeList, GroupText(Word(at)), at);
        USHORT length = EntryLength(span, at, nullptr, nullptr);
        // A length of 0 would leave the walk on the same group and list it again and again.
        // Updates are switched back on first, or the list would stay frozen after the return.
        if (length == kBadLength || length == 0) {
            WinEnableWindowUpdate(types, TRUE);
            ShowCorruptEA(dlg);
            return 0;
        }
        at += length;
    }
    if (codePage) {
        WinSetDlgItemText(dlg, kItemCodePage, Format("%d", int(codePage)).c_str());
        WinEnableControl(dlg, kItemCodePageLabel, TRUE);
    } else {
        WinSetDlgItemText(dlg, kItemCodePage, "");
        WinEnableControl(dlg, kItemCodePageLabel, FALSE);
    }
    WinEnableWindowUpdate(types, TRUE);
    // Before the dialog is ready no line is selected, so the entry list is not filled from here.
    if (v.dialogReady) {
        WinSendMsg(types, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        // The selection's notification normally fills the entries already.
        if (SHORT1FROMMR(WinSendDlgItemMsg(dlg, kItemDataTypeList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)) == 0)
            FillMVElementList(dlg, v.pbGroup);
    }
    return h.count;
}

// Takes over the EA line first, because the span asked for afterwards belongs to the selected EA.
// A group of length 0 is passed over silently; an unreadable one is reported.
void ShowSelectedMVGroup(HWND dlg) {
    ViewerState& v = V();
    if (!TakeSelectedLine(dlg)) return;
    BYTE* group = TypeHandle(dlg, kItemTypeList, SelectedLine(dlg, kItemTypeList));
    if (!group) return;
    v.pbGroup = group;
    ValueSpan span = SelectedSpan();
    USHORT length = EntryLength(span, group, nullptr, nullptr);
    if (length == 0) return;
    if (length == kBadLength) return ShowCorruptEA(dlg);
    ShowValueField(dlg, Word(group));
    v.binaryState = 0;
    // ASN.1 content is not split into entries: the whole group is dumped, its header included,
    // which is why the range starts at the group's own offset.
    if (Word(group) == kEatAsn1) {
        ShowHexValue(dlg, group, length, {size_t(group - span.begin), length, false});
        return;
    }
    // A group picked by the user needs a new entry list; otherwise the list stands and its
    // selected entry is shown again.
    if (v.selectByUser) FillMVElementList(dlg, group);
    else ShowSelectedMVElement(dlg);
}

USHORT FillMVElementList(HWND dlg, const void* groupArg) {
    ViewerState& v = V();
    // The selected Type line decides; the caller's group is a fallback for when no line has an
    // address.
    const BYTE* group = TypeHandle(dlg, kItemTypeList, SelectedLine(dlg, kItemTypeList));
    if (!group) group = static_cast<const BYTE*>(groupArg);
    ValueSpan span = SelectedSpan();
    MvHeader h;
    if (!group || !ReadMvHeader(span, group, &h) || !IsMultiValue(h.type)) return 0;
    // Passed along for MVST alone, where one type in the group header serves all entries. A null
    // makes the type come from the entry itself.
    const BYTE* mvst = h.type == kEatMvst ? group : nullptr;
    HWND entries = WinWindowFromID(dlg, kItemDataTypeList);
    WinEnableWindowUpdate(entries, FALSE);
    WinSendMsg(entries, LM_DELETEALL, MPVOID, MPVOID);
    const BYTE* at = group + h.entriesAt;
    int appended = 0;
    for (; appended < h.count && appended < kListItems && span.Holds(at, 2) && at < span.End(); ++appended) {
        USHORT type = EntryType(span, at, mvst);
        // The line is still added after the dump, and the walk goes on if a length can be found
        // for the entry.
        if (!KnownEntryType(type)) {
            // An entry of a type without a known layout: the rest of the value in hex.
            v.groupLength = USHORT(span.size);
            v.valueLength = USHORT(span.size >= 4 ? span.size - 4 : 0);
            UnknownDataText(dlg, type, Word(group) == 0xFFFF);
            size_t from = size_t(at - span.begin);
            ShowHexValue(dlg, at, USHORT(span.size - from), {from, span.size - from, false});
        }
        Append(dlg, kItemDataTypeList, EntryText(type, Word(group)), at);
        USHORT length = EntryLength(span, at, mvst, nullptr);
        if (length == kBadLength || length == 0) {
            WinEnableWindowUpdate(entries, TRUE);
            ShowCorruptEA(dlg);
            return 0;
        }
        at += length;
    }
    WinEnableWindowUpdate(entries, TRUE);
    if (v.dialogReady && appended) WinSendMsg(entries, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    // The group's own count, not the number of lines added, which ends at eight.
    return MvCount(span, group);
}

void ShowSelectedMVElement(HWND dlg) {
    ViewerState& v = V();
    EAItem* item = TakeSelectedLine(dlg);
    if (!item) return;
    BYTE* entry = TypeHandle(dlg, kItemDataTypeList, SelectedLine(dlg, kItemDataTypeList));
    if (!entry) return;
    v.pbValue = entry;
    ValueSpan span = SelectedSpan();
    // pbGroup may be null or lie outside the current value, so it is tested against the span
    // before its type is read.
    const BYTE* mvst = v.pbGroup && span.Holds(v.pbGroup, 2) && Word(v.pbGroup) == kEatMvst ? v.pbGroup : nullptr;
    USHORT data = 0;
    USHORT length = EntryLength(span, entry, mvst, &data);
    if (length == 0) return;
    if (length == kBadLength) return ShowCorruptEA(dlg);
    v.valueLength = data;
    // A first word below 0x8000 is a length, not a type: an entry starting with 5 has no type
    // word, so its data begins 2 bytes in. A typed entry has type and length in front, 4 bytes.
    bool untyped = Word(entry) < 0x8000;
    USHORT type = EntryType(span, entry, mvst);
    ShowValueField(dlg, type);
    v.binaryState = 0;
    const BYTE* at = entry + (untyped ? 2 : 4);
    size_t dataFrom = size_t(at - span.begin);
    const char* name = nullptr;
    switch (type) {
        case kEatBinary:
        case kEatBitmap:
        case kEatMetafile:
            ShowHexValue(dlg, at, v.valueLength, {dataFrom, v.valueLength, true});
            name = type == kEatBinary ? "Binary" : type == kEatBitmap ? "Bitmap" : "Metafile";
            break;
        case kEatAscii:
            // With FALSE, ShowTextValue ignores the pointer and collects the ASCII texts of the
            // selected EA itself; the length passed only feeds its 64k test.
            if (v.mvWholeView) {
                WidenEAList(dlg);
                ShowTextValue(dlg, span.begin, USHORT(span.size), FALSE);
            } else {
                ShowTextValue(dlg, at, v.valueLength, TRUE);
            }
            name = "Ascii";
            break;
        case kEatIcon:
            WinShowWindow(v.valueField, FALSE);
            ShowIconValue(dlg, at, v.valueLength);
            name = "Icon";
            break;
        // These types have no length word, so the text starts right after the type. A valueLength
        // of 6 shows 5 characters; 0 stays 0, as subtracting would wrap to 0xFFFF and bring up the
        // 64k message.
        case kEatAsciiz:
        case kEatAsciizFn:
        case kEatAsciizEa:
            // The text without its zero; Update gives it one again.
            ShowTextValue(dlg, entry + 2, USHORT(v.valueLength ? v.valueLength - 1 : 0), TRUE);
            name = type == kEatAsciiz ? "Ascii Zero" : type == kEatAsciizFn ? "Ascii Zero FN" : "Ascii Zero EA";
            break;
        default: {
            // Clamped so that the subtraction cannot wrap: with 100 bytes and data from 40, 60 are
            // shown; with data from 102, none.
            size_t from = std::min(dataFrom, span.size);
            v.groupLength = USHORT(span.size);
            v.valueLength = USHORT(span.size - from);
            UnknownDataText(dlg, Word(entry), v.groupLength == 0xFFFF);
            ShowHexValue(dlg, span.begin + from, v.valueLength, {from, span.size - from, false});
            break;
        }
    }
    // The default case leaves name null, so the text set by UnknownDataText is not overwritten.
    if (name) {
        WinSetDlgItemText(dlg, kItemDataView, Format("MVMT %s data", name).c_str());
        if (v.typeColumnsShown) ShowDataLength(dlg, ULONG(length >= 4 ? length - 4 : 0));
    }
}

}  // namespace tw::ea
