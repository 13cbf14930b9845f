// Showing the selected EA by its type, the two layouts of the EA list
// (wide for single values, narrowed beside the type lists for multi-value
// EAs) and the view and edit modes of the value field.
#include "fileinfo/ea/EAViewer.h"
#include "fileinfo/ea/EaWords.h"
#include "shared/Globals.h"
#include "shared/PresColors.h"
#include "shared/TextUtil.h"
#include "os2/pmdlg.h"
#include "os2/pmmle.h"
#include <cstring>

namespace tw::ea {
namespace {

// The type table of a single value: its data type text.
std::string DataTypeText(USHORT type, const char* name, USHORT cbValue) {
    switch (type) {
        case kEatBinary: return "Binary data";
        case kEatAscii: return "Ascii data";
        case kEatAsciiz: return "ASCII-Zero data";
        case kEatBitmap: return "Bitmap data";
        case kEatMetafile: return "Metafile data";
        case kEatIcon: return "Icon data";
        case kEatAsciizFn: return "ASCII-Zero filename";
        case kEatAsciizEa: return "ASCII-Zero EA";
        default:
            // Reached only when no known type matched. The name is tested before the number, so a
            // REXX EA is labelled as such whatever its first word holds.
            if (std::strstr(name, "REXX")) return "REXX Data";
            // The number is shown with four hex digits, for example "Binary data [0x9001]". The
            // size test below therefore applies only to types up to 0x8000.
            if (type >= 0x8001) return Format("Binary data [0x%.4X]", unsigned(type));
            if (cbValue == 0xFFFF) return "Invalid data";
            return "Unknown type!";
    }
}

void ColorDataButtons(HWND dlg) {
    // The colours follow typeColumnsShown, so this must run after WidenEAList or NarrowEAList has
    // settled the layout.
    for (USHORT id : {kItemDataView, kItemDataLength}) {
        HWND button = WinWindowFromID(dlg, id);
        if (V().typeColumnsShown) SetFgndBkgdColor(button, 0xFFFFFF, 0x408080);
        else PlainColors(button);
    }
}

void ShowTypeColumns(HWND dlg, bool show) {
    for (USHORT id : {kItemTypeList, kItemDataTypeList, kItemTypeLabel, kItemDataTypeLabel})
        WinShowWindow(WinWindowFromID(dlg, id), show);
}

}  // namespace

// Takes the item from the selected line, resets the per-value state, then branches: multi-value
// and ASN.1 values go to ShowMultiValueEA, others are drawn here by type. The type and length
// labels come last.
void ShowSelectedEA(HWND dlg) {
    ViewerState& v = V();
    // Cleared before the lookup, so that with no line selected the method returns with no current
    // item or value.
    v.pFeaData = nullptr;
    v.pbValue = nullptr;
    v.groupLength = v.valueLength = 0;
    ++v.selection;
    (void)WinCheckButton(dlg, kItemCritical, 0);
    EAItem* item = LineItem(dlg, SelectedLine(dlg, kItemEAList));
    if (!item) {
        WinSetDlgItemText(dlg, kItemDataView, "");
        return;
    }
    v.pFeaData = item;
    const char* name = ItemName(item);
    // The entry field is limited by name: 512 characters for .SUBJECT, 256 for .LONGNAME, else
    // 65535, the largest size a 16-bit length can hold.
    v.mleLimit = std::strcmp(name, ".SUBJECT") == 0 ? 512 : std::strcmp(name, ".LONGNAME") == 0 ? 256 : 65535;
    WinSendMsg(v.valueField, MLM_SETTEXTLIMIT, MPFROMLONG(v.mleLimit), MPVOID);
    (void)WinCheckButton(dlg, kItemCritical, item->fea.fEA == 0x80);
    BYTE* value = ItemValue(item);
    USHORT cbValue = item->fea.cbValue;
    // A value under two bytes has no type word. Type 0 stands in for it and nothing is read past
    // the end.
    USHORT type = cbValue >= 2 ? Word(value) : 0;
    // Brings the text field back in case the previous EA was an icon; the icon case below hides it
    // again.
    ShowValueField(dlg, type);
    v.binaryState = 0;
    item->elementView = 0;
    v.groupLength = cbValue;
    bool entriesShown = false;
    if (IsMultiValue(type) || type == kEatAsn1) {
        entriesShown = ShowMultiValueEA(dlg, value) != 0;
    } else {
        ValueSpan span = SelectedSpan();
        SetStatus(dlg, "");
        // A single value has no group around it, so both pointers start at the same byte.
        v.pbGroup = v.pbValue = value;
        WidenEAList(dlg);
        WinSendDlgItemMsg(dlg, kItemTypeList, LM_DELETEALL, MPVOID, MPVOID);
        WinSendDlgItemMsg(dlg, kItemDataTypeList, LM_DELETEALL, MPVOID, MPVOID);
        bool known = IsLengthPrefixed(type) || IsZeroTerminated(type);
        if (known && EAValueLength(value) == kBadLength) {
            // A length that runs past the value, or a text without its zero.
            ShowCorruptEA(dlg);
            // Leaves before the switch, so no bytes are displayed on the strength of a bad length,
            // and the labels below are not overwritten.
            return;
        }
        switch (type) {
            case kEatBinary:
            case kEatBitmap:
            // The data starts at byte 4, behind the type word and the length word.
            case kEatMetafile: ShowHexValue(dlg, value + 4, v.valueLength, {4, v.valueLength, true}); break;
            case kEatAscii:
                if (!v.mvWholeView) ShowTextValue(dlg, value + 4, v.valueLength, FALSE);
                break;
            case kEatAsciiz:
            case kEatAsciizFn:
            // These types have no length word, so the text starts at byte 2. The last byte is the
            // closing zero and is left out: "abc" has a valueLength of 4 and shows 3 characters.
            case kEatAsciizEa: ShowTextValue(dlg, value + 2, USHORT(v.valueLength - 1), TRUE); break;
            case kEatIcon:
                WinShowWindow(v.valueField, FALSE);
                ShowIconValue(dlg, value + 4, v.valueLength);
                break;
            default:
                // With an unknown type no header can be assumed, so the whole value is shown from
                // byte 0, its first word included.
                v.valueLength = cbValue;
                ShowHexValue(dlg, value, cbValue, {0, span.size, false});
                break;
        }
    }
    // Skipped when ShowMultiValueEA reported entries or the whole view is on, so the labels are
    // left as they are then.
    if (!entriesShown && !v.mvWholeView) {
        WinSetDlgItemText(dlg, kItemDataView, DataTypeText(type, name, cbValue).c_str());
        // Known types show the length of their data, others the full size: a 14-byte
        // length-prefixed value with a 4-byte header shows 10.
        ShowDataLength(dlg, IsLengthPrefixed(type) || IsZeroTerminated(type) ? v.valueLength : cbValue);
        // The field describes the whole path, so it is blanked only if FillEAList found no usable
        // .CODEPAGE value.
        if (!v.codePageText[0]) {
            WinSetDlgItemText(dlg, kItemCodePage, "");
            WinEnableControl(dlg, kItemCodePageLabel, FALSE);
        }
    }
    ColorDataButtons(dlg);
}

void WidenEAList(HWND dlg) {
    ViewerState& v = V();
    if (!v.typeColumnsShown) return;
    // The saved widths of the three lists plus 4: widths of 150, 60 and 80 give 294. The list thus
    // covers the place of the two type lists, which are hidden next.
    LONG cx = v.eaListPos.cx + v.typeListPos.cx + v.dataTypeListPos.cx + 4;
    WinSetWindowPos(WinWindowFromID(dlg, kItemEAList), 0, v.eaListPos.x, v.eaListPos.y, cx, v.eaListPos.cy,
                    SWP_MOVE | SWP_SIZE);
    ShowTypeColumns(dlg, false);
    v.typeColumnsShown = false;
}

void NarrowEAList(HWND dlg) {
    ViewerState& v = V();
    if (v.typeColumnsShown) return;
    // eaListPos keeps the narrow size and WidenEAList does not change it, so switching back and
    // forth always returns to the same rectangle.
    WinSetWindowPos(WinWindowFromID(dlg, kItemEAList), 0, v.eaListPos.x, v.eaListPos.y, v.eaListPos.cx, v.eaListPos.cy,
                    SWP_MOVE | SWP_SIZE);
    ShowTypeColumns(dlg, true);
    v.typeColumnsShown = true;
}

void ShowValueField(HWND dlg, USHORT) {
    ViewerState& v = V();
    WinShowWindow(v.iconButton, FALSE);
    WinShowWindow(v.valueField, TRUE);
    (void)dlg;
}

// Empties the fields, lists and buttons that describe an EA but not the EA list itself, whose
// lines are the caller's concern.
void ClearEAView(HWND dlg) {
    ViewerState& v = V();
    WidenEAList(dlg);
    WinSetDlgItemText(dlg, kItemCodePage, "");
    WinEnableControl(dlg, kItemCodePageLabel, FALSE);
    WinSetDlgItemText(dlg, kItemDataView, "");
    WinSetDlgItemText(dlg, kItemDataLength, "");
    WinSendDlgItemMsg(dlg, kItemTypeList, LM_DELETEALL, MPVOID, MPVOID);
    WinSendDlgItemMsg(dlg, kItemDataTypeList, LM_DELETEALL, MPVOID, MPVOID);
    WinSetWindowText(v.valueField, "");
    // Emptying the field must not count as an edit by the user, so the change flag is reset after
    // the text is set.
    WinSendMsg(v.valueField, MLM_SETCHANGED, MPFROMLONG(FALSE), MPVOID);
    ButtonColors(dlg, {kItemEdit, kItemDel});
    WinEnableControl(dlg, kItemDataView, TRUE);
    WinEnableControl(dlg, kItemAdd, TRUE);
    // Without a current item there is nothing to edit or delete. Add stays enabled, so a path with
    // no EAs can be given its first one.
    if (!v.pFeaData) {
        WinEnableControl(dlg, kItemEdit, FALSE);
        WinEnableControl(dlg, kItemDel, FALSE);
        WinSetDlgItemText(dlg, kItemCount, "0");
    }
    // An icon may have been on display; this swaps the text field back in.
    if (WinIsWindowVisible(v.iconButton)) ShowValueField(dlg, 0);
    WinInvalidateRect(WinWindowFromID(dlg, kItemEAList), nullptr, TRUE);
    WinInvalidateRect(dlg, nullptr, TRUE);
}

// Reuses two buttons for the edit: Close becomes Reset and Edit becomes Update. LeaveEditMode must
// undo each change made here.
void EnterEditMode(HWND dlg) {
    ViewerState& v = V();
    WinSendMsg(v.valueField, MLM_SETREADONLY, MPFROMLONG(FALSE), MPVOID);
    v.editMode = true;
    v.viewMode = false;
    WinSetDlgItemText(dlg, kItemClose, "~Reset");
    WinSetDlgItemText(dlg, kItemEdit, "~Update");
    SetFgndBkgdColor(WinWindowFromID(dlg, kItemEdit), 0xFFFFFF, 0x008000);
    WinEnableControl(dlg, kItemDataView, TRUE);
    // Add and Save are locked while text is being edited, so neither can act on a half-finished
    // value.
    WinEnableControl(dlg, kItemAdd, FALSE);
    WinEnableControl(dlg, kItemSave, FALSE);
    WinSetFocus(HWND_DESKTOP, v.valueField);
    SetStatus(dlg, "Enter or edit data, then press Update to enable Save.");
}

void LeaveEditMode(HWND dlg) {
    ViewerState& v = V();
    WinSendMsg(v.valueField, MLM_SETREADONLY, MPFROMLONG(TRUE), MPVOID);
    v.editMode = false;
    v.viewMode = true;
    WinSetDlgItemText(dlg, kItemClose, "~Close");
    WinSetDlgItemText(dlg, kItemEdit, "~Edit");
    ButtonColors(dlg, {kItemEdit});
    // Save is turned off here as well, so a caller that wants it available must enable it after
    // this call.
    WinEnableControl(dlg, kItemSave, FALSE);
    WinEnableControl(dlg, kItemDataView, TRUE);
    WinEnableControl(dlg, kItemAdd, TRUE);
    // Draws the value again from the item, so text typed into the field but not stored in the item
    // disappears.
    if (EAItem* item = v.pFeaData) {
        // The size is checked before the type word is read. A multi-value EA redraws just its
        // selected element, which keeps the user's place in the type lists; other values are drawn
        // afresh.
        bool multi = item->fea.cbValue >= 2 && IsMultiValue(Word(ItemValue(item)));
        if (multi) ShowSelectedMVElement(dlg);
        else ShowSelectedEA(dlg);
    }
}

}  // namespace tw::ea
