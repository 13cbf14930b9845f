// The viewer's module data, its item records and list handles, and the
// small helpers its parts share (status line, colours, sounds).
#include "fileinfo/ea/EAViewer.h"
#include "shared/Globals.h"
#include "shared/PresColors.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/pmdlg.h"
#include "tarncore/BlockRefs.h"
#include <cstdlib>
#include <cstring>

namespace tw::ea {

// Holds the viewer's state in one function-local static and turns what its list boxes store into
// pointers and back. The lines of the EA list carry block references that resolve to items, while
// the type lists carry offsets into the selected item's value. The selected item in pFeaData is
// the starting point for the spans, the type handles and the corrupt-value display, so it has to
// be set before they give anything. The remaining helpers show status text and follow the ini
// record for colours and sounds.
ViewerState& V() {
    static ViewerState state;  // the viewer's thread only
    return state;
}

EAEditData* EditData() {
    HWND field = V().valueField;
    return field ? static_cast<EAEditData*>(WinQueryWindowPtr(field, QWL_USER)) : nullptr;
}

// cbName leaves out the name's zero, so one byte is added for it. A name of 8 characters with a
// 10-byte value takes 8 + 8 + 1 + 10 = 27 bytes.
size_t FeaEntrySize(const FEA2& fea) { return offsetof(FEA2, szName) + size_t(fea.cbName) + 1 + fea.cbValue; }
size_t ItemSize(const EAItem* item) { return offsetof(EAItem, fea) + FeaEntrySize(item->fea); }
BYTE* ItemValue(EAItem* item) { return reinterpret_cast<BYTE*>(item->fea.szName) + item->fea.cbName + 1; }
const char* ItemName(const EAItem* item) { return item->fea.szName; }

ValueSpan SelectedSpan() {
    EAItem* item = V().pFeaData;
    return item ? ValueSpan{ItemValue(item), item->fea.cbValue} : ValueSpan{};
}

EAItem* NewItem(BYTE fEA, const std::string& name, const BYTE* value, size_t cbValue) {
    // cbName is a single byte and cbValue a USHORT, so larger sizes would be cut short by the
    // casts below.
    if (name.empty() || name.size() > 255 || cbValue > kMaxValue) return nullptr;
    size_t size = offsetof(EAItem, fea) + offsetof(FEA2, szName) + name.size() + 1 + cbValue;
    auto* item = static_cast<EAItem*>(std::calloc(1, size));
    if (!item) return nullptr;
    item->fea.fEA = fEA;
    item->fea.cbName = BYTE(name.size());
    item->fea.cbValue = USHORT(cbValue);
    std::memcpy(item->fea.szName, name.c_str(), name.size() + 1);
    // ItemValue finds its place through cbName, which therefore has to be set before this copy.
    if (cbValue) std::memcpy(ItemValue(item), value, cbValue);
    return item;
}

void FreeItem(EAItem* item) {
    if (!item) return;
    // The reference is given up while the block still exists. List lines are not touched here; the
    // caller has to replace or clear a handle that names this item.
    TwBlockUnref(TwBlockRef(item));
    std::free(item);
}

EAItem* LineItem(HWND dlg, SHORT line) {
    if (line < 0) return nullptr;
    ULONG ref = LONGFROMMR(WinSendDlgItemMsg(dlg, kItemEAList, LM_QUERYITEMHANDLE, MPFROMSHORT(line), MPVOID));
    return static_cast<EAItem*>(TwBlockPtr(ref));
}

void SetLineItem(HWND dlg, SHORT line, EAItem* item) {
    if (line < 0) return;
    WinSendDlgItemMsg(dlg, kItemEAList, LM_SETITEMHANDLE, MPFROMSHORT(line), MPFROMLONG(item ? TwBlockRef(item) : 0));
}

SHORT SelectedLine(HWND dlg, USHORT list) {
    // With nothing selected the list answers LIT_NONE, which is negative as a SHORT; callers test
    // for that.
    return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}

BYTE* TypeHandle(HWND dlg, USHORT list, SHORT line) {
    if (line < 0 || !V().pFeaData) return nullptr;
    ULONG handle = LONGFROMMR(WinSendDlgItemMsg(dlg, list, LM_QUERYITEMHANDLE, MPFROMSHORT(line), MPVOID));
    ValueSpan span = SelectedSpan();
    // Handle 0 means no place. In a 10-byte value handle 5 is offset 4, and handle 11 is refused
    // because offset 10 is past the last byte.
    if (handle == 0 || handle - 1 >= span.size) return nullptr;
    return const_cast<BYTE*>(span.begin) + (handle - 1);
}

void SetTypeHandle(HWND dlg, USHORT list, SHORT line, const BYTE* at) {
    ValueSpan span = SelectedSpan();
    ULONG handle = at && span.Holds(at, 0) ? ULONG(at - span.begin) + 1 : 0;
    WinSendDlgItemMsg(dlg, list, LM_SETITEMHANDLE, MPFROMSHORT(line), MPFROMLONG(handle));
}

void SetStatus(HWND dlg, const std::string& text) { WinSetDlgItemText(dlg, kItemStatus, text.c_str()); }

void ButtonColors(HWND dlg, std::initializer_list<USHORT> ids) {
    IniData* ini = Ini();
    for (USHORT id : ids) {
        HWND button = WinWindowFromID(dlg, id);
        if (ini && ini->fOwnColors) SetFgndBkgdColor(button, ini->rgbButtonFore, ini->rgbButtonBack);
        else PlainColors(button);
    }
}

void PlainColors(HWND button) {
    WinRemovePresParam(button, PP_FOREGROUNDCOLOR);
    WinRemovePresParam(button, PP_BACKGROUNDCOLOR);
}

void ShowDataLength(HWND dlg, ULONG bytes) { WinSetDlgItemText(dlg, kItemDataLength, Format("%lu bytes", (unsigned long)bytes).c_str()); }

void WarningSound(ULONG hz, ULONG ms) {
    IniData* ini = Ini();
    // Sound files take precedence over the beep, and with neither option set the warning is
    // silent.
    if (ini && ini->fSoundFiles) WinAlarm(HWND_DESKTOP, WA_WARNING);
    else if (ini && ini->fBeep) DosBeep(hz, ms);
}

void BeepOption(ULONG hz, ULONG ms) {
    IniData* ini = Ini();
    if (ini && ini->fBeep) DosBeep(hz, ms);
}

void ShowCorruptEA(HWND dlg) {
    ViewerState& v = V();
    if (v.pFeaData) {
        ValueSpan span = SelectedSpan();
        ShowHexValue(dlg, span.begin, USHORT(span.size), {0, span.size, false});
    }
    SetStatus(dlg, "The selected EA appears to be corrupt.");
    WinEnableControl(dlg, kItemAdd, FALSE);
    WarningSound(880, 100);
}

}  // namespace tw::ea
