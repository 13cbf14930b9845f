// The value field's two views of a value: the hex dump and the text. The
// text of a single value is its own text; the whole-value view of a
// multi-value EA lists the texts of its entries, walked by their structure,
// each followed by a blank line (that view is read-only).
#include "fileinfo/ea/EAViewer.h"
#include "fileinfo/ea/EaWords.h"
#include "shared/ErrorBox.h"
#include "shared/Globals.h"
#include "shared/MsgBox.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/pmdlg.h"
#include "os2/pmmle.h"
#include "tarncore/tarncore.h"
#include <cstring>

namespace tw::ea {
namespace {

const BYTE* MvstGroupOf(const ViewerState& v) { return v.pbValue != v.pbGroup ? v.pbGroup : nullptr; }

void SetFieldFont(HWND field, const char* font) {
    char now[64] = {};
    ULONG id = 0;
    WinQueryPresParam(field, PP_FONTNAMESIZE, 0, &id, sizeof now, now, QPF_NOINHERIT);
    if (std::strcmp(now, font) != 0) WinSetPresParam(field, PP_FONTNAMESIZE, ULONG(std::strlen(font) + 1), const_cast<char*>(font));
}

bool FieldReady() {
    if (V().valueField && EditData()) return true;
    ShowErrorBox("Tarnwell/2", "WinQueryWindowPtr error", GetPMError(), MB_ICONHAND);
    return false;
}

// Shows text in the field without marking the field as changed by the user.
void PutText(HWND field, const char* text) {
    WinSetWindowText(field, text);
    WinSendMsg(field, MLM_SETCHANGED, MPFROMLONG(FALSE), MPVOID);
}

// The texts of the ASCII entries of a multi-value value (a wrapper's
// groups, a group's entries), each with a blank line; bounded by the value.
void CollectTexts(ValueSpan value, const BYTE* header, std::string* out, int depth) {
    MvHeader h;
    if (depth > 4 || !ReadMvHeader(value, header, &h)) return;
    const BYTE* group = h.type == kEatMvst && !h.wrapper ? header : nullptr;
    const BYTE* at = header + h.entriesAt;
    for (USHORT i = 0; i < h.count && at < value.End(); ++i) {
        USHORT data = 0;
        USHORT length = EntryLength(value, at, group, &data);
        if (length == kBadLength) return;
        USHORT type = EntryType(value, at, group);
        if (IsMultiValue(Word(at))) CollectTexts(value, at, out, depth + 1);
        else if (type == kEatAscii) out->append(reinterpret_cast<const char*>(at + length - data), data).append("\n\n");
        at += length;
    }
}

}  // namespace

USHORT EAValueLength(const void* entry) {
    ViewerState& v = V();
    return EntryLength(SelectedSpan(), static_cast<const BYTE*>(entry), MvstGroupOf(v), &v.valueLength);
}

USHORT MVValueLength(const void* header) { return MvLength(SelectedSpan(), static_cast<const BYTE*>(header)); }

USHORT MVEntryCount(const void* header) { return MvCount(SelectedSpan(), static_cast<const BYTE*>(header)); }

void ShowHexValue(HWND dlg, const void* data, USHORT length, ShownRange shown) {
    if (!FieldReady()) return;
    ViewerState& v = V();
    EAEditData* ed = EditData();
    v.hexView = true;
    v.shown = shown;
    if (!v.editMode)
        for (USHORT id : {kItemEdit, kItemDel}) SetFgndBkgdColor(WinWindowFromID(dlg, id), 0x000000, 0xFFFF00);
    SetFieldFont(v.valueField, "5.System VIO");
    ed->cursorOffset = 0;
    ed->cursorInText = 0;
    const char* dump = ed->hexText && data == ed->value && ed->dataLength == length ? ed->hexText
                                                                                   : FormatBinData(v.valueField, data, length);
    if (dump) {
        PutText(v.valueField, dump);
        SetStatus(dlg, "Binary data.");
    }
    WinSendMsg(v.valueField, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
}

void ShowTextValue(HWND dlg, const void* data, USHORT length, BOOL fRaw) {
    if (!FieldReady()) return;
    ViewerState& v = V();
    EAEditData* ed = EditData();
    if (length == 0xFFFF) {
        MsgBoxLines("", "Ascii value exceeds 64k!", "", 39, TRUE);
        return;
    }
    v.hexView = false;
    ButtonColors(dlg, {kItemEdit, kItemDel});
    SetFieldFont(v.valueField, "11.System VIO");
    if (ed->hexText && DosFreeMem(ed->hexText) != NO_ERROR) {
        MsgBoxLines("", "Memory deallocation error!", "FormatBinData", 39, TRUE);
        return;
    }
    ed->hexText = nullptr;
    ed->hexTextLength = 0;
    std::memset(ed->value, 0, sizeof ed->value);
    std::string text;
    if (fRaw) {
        if (data && length) text.assign(static_cast<const char*>(data), length);
        v.shown = {0, 0, true};
    } else if (v.pFeaData) {
        ValueSpan span = SelectedSpan();
        USHORT type = span.size >= 2 ? Word(span.begin) : 0;
        if (type == kEatAscii) {
            // A single value: its own text, nothing added that Update would take in.
            USHORT data = 0;
            if (EntryLength(span, span.begin, nullptr, &data) != kBadLength) text.assign(reinterpret_cast<const char*>(span.begin + 4), data);
            v.shown = {0, 0, true};
        } else if (IsMultiValue(type)) {
            CollectTexts(span, span.begin, &text, 0);
            v.shown = {0, span.size, false};
        }
    }
    // The field holds at most 65535 characters; the text lives in value too.
    if (text.size() > 65535) text.resize(65535);
    std::memcpy(ed->value, text.data(), text.size());
    PutText(v.valueField, text.c_str());
    SetStatus(dlg, "ASCII text data.");
    if (!fRaw && !text.empty()) ShowDataLength(dlg, ULONG(text.size()));
}

}  // namespace tw::ea
