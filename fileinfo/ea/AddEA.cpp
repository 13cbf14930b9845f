// Adding EAs: the Add EA dialog 12050 names the new EA and its types; AddEA
// then lists a new item with an empty value, or splices an empty entry or
// group into the selected multi-value EA of that name. Nothing is written
// here: the user fills the value in and saves it in the viewer.
#include "shared/DialogPlacement.h"
#include "fileinfo/ea/EAViewer.h"
#include "fileinfo/ea/EaWords.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MsgBox.h"
#include "shared/PresColors.h"
#include "shared/TextUtil.h"
#include "os2/codepage.h"
#include "os2/errors.h"
#include "os2/pmcombo.h"
#include "os2/pmdlg.h"
#include "os2/pmmle.h"
#include "tarncore/tarncore.h"
#include <cstdlib>
#include <cstring>

// Runs a modal dialog that collects a name, a data type and a value type in one AddEARequest, and
// turns the answer into bytes for the viewer's lists. AddEA owns the request and reaches the
// dialog's handlers through its window word, so the handlers depend on OnInitDlg having stored the
// pointer. Notifications change the buttons directly or post private messages that come back
// through AddEADlgProc. After OK, NewValue builds the bytes, and AddEA chooses between a new list
// item, AddMVElement and AddMVGroup. The two splice routines work on the shared ViewerState, whose
// pointers must be taken again once ReplaceSelectedItem has swapped the item.
extern "C" MRESULT APIENTRY HelpDlgDllHelp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

namespace tw::ea {
namespace {

constexpr USHORT kName = 12052, kCodePage = 12054, kCodePageLabel = 12055, kCritical = 12056, kAscii = 12058,
                 kBinary = 12062, kIcon = 12064, kSingle = 12070, kMvst = 12072, kMvmt = 12074, kAddMode = 12078,
                 kNewMode = 12080, kOk = 12082, kHelp = 12084;
// Both messages are posted by the dialog to itself, so their work runs after the current control
// notification has returned. In kWmEnableItem, mp1 packs the item id and a state, where 0 disables
// the item.
constexpr ULONG kWmEnableItem = 20480, kWmApplyPresets = 20482;

// Plain data, because AddEA allocates it with calloc and copies it by assignment. When dataType
// equals valueType the request is for a single value; when they differ it is for a multi-value EA,
// and both NewValue and AddEA decide by that comparison.
struct AddEARequest {
    USHORT dataType;
    USHORT valueType;
    USHORT multiValueMode;
    // Stays 0 from calloc unless the critical box is used, which makes it 0x80; it becomes the
    // flag byte of a new item and plays no part in a splice.
    BYTE flags;
    CHAR name[256];
    CHAR codePage[16];
};

// Survives the dialog, so the next opening starts with the name last picked from the list. It
// doubles as the index into kPresets.
USHORT lastNameIndex = 0;  // the viewer's thread only

struct Preset {
    const char* name;
    USHORT valueButton, dataButton;
    // Buttons to grey out for this name. ApplyNamePresets enables all six type buttons first, so
    // buttons left off this list become usable again.
    std::initializer_list<USHORT> disabled;
    bool codePage;
};
// The order is part of the contract: OnInitDlg inserts the names in this order, the selected line
// number is used as the index here, and index 7 is tested by number for .CODEPAGE. Inserting or
// moving a row means changing that test and the limits of 10.
const Preset kPresets[10] = {
    {".COMMENTS", kMvmt, kAscii, {kBinary, kIcon}, true},   {".SUBJECT", kSingle, kAscii, {kBinary, kIcon}, false},
    {".HISTORY", kMvmt, kAscii, {kBinary, kIcon}, true},    {".KEYPHRASES", kMvmt, kAscii, {kBinary, kIcon}, true},
    {".LONGNAME", kSingle, kAscii, {kBinary, kIcon}, false}, {".TYPE", kSingle, kAscii, {kIcon}, false},
    {".ICON", kSingle, kIcon, {kAscii, kBinary}, false},    {".CODEPAGE", kSingle, kBinary, {kAscii, kIcon}, true},
    {".ASSOCTABLE", kMvmt, kAscii, {kSingle, kMvst}, true}, {"USERDATA", kSingle, kAscii, {}, true},
};

// cap counts the closing NUL, so the default yields at most 255 characters and a cap of 16 yields
// at most 15. The buffer starts zeroed, so a query that copies nothing gives an empty string.
std::string ItemText(HWND dlg, USHORT id, LONG cap = 256) {
    std::string text(size_t(cap), '\0');
    WinQueryDlgItemText(dlg, id, cap, text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

void Enable(HWND dlg, USHORT id, bool on) { WinEnableControl(dlg, id, on); }
void Check(HWND dlg, USHORT id, bool on) { (void)WinCheckButton(dlg, id, on ? 1 : 0); }
bool Checked(HWND dlg, USHORT id) { return WinQueryButtonCheckstate(dlg, id) != 0; }
// The code page field is opened for files and left disabled for directories.
bool ForFile() { return !V().isDirectory; }

void CodePageField(HWND dlg, bool on) {
    Enable(dlg, kCodePage, on);
    Enable(dlg, kCodePageLabel, on);
}

// Gives 0 when nothing is selected or the value is too short to hold a type word. Callers
// therefore treat a truncated value as not multi-value instead of reading past it.
USHORT SelectedType() {
    EAItem* item = V().pFeaData;
    return item && item->fea.cbValue >= 2 ? Word(ItemValue(item)) : 0;
}

// The common type of the selected EAT_MVST entry's group, by the word 4 bytes into the shown entry.
USHORT MvstDataButton() {
    ViewerState& v = V();
    ValueSpan span = SelectedSpan();
    USHORT word = v.pbValue && span.Holds(v.pbValue + 4, 2) ? Word(v.pbValue + 4) : 0;
    return word == kEatIcon ? kIcon : word == kEatBinary ? kBinary : kAscii;
}

// Runs from the posted kWmApplyPresets. It first resets the buttons, then lets the selected EA
// decide if it has the same name, and otherwise falls back to the preset row given by index.
void ApplyNamePresets(HWND dlg, AddEARequest* request, USHORT index) {
    for (USHORT id : {kAscii, kBinary, kIcon, kSingle, kMvst, kMvmt}) Enable(dlg, id, true);
    CodePageField(dlg, false);
    WinSetDlgItemText(dlg, kCodePage, "");
    std::string name = ItemText(dlg, kName);
    if (name.size() == 1) return;
    EAItem* item = V().pFeaData;
    // The comparison is case-sensitive and looks at the selected EA, not at the whole list. A
    // match means the name is already taken, so the choices shrink to what can be added to that
    // EA.
    if (item && name == ItemName(item)) {
        USHORT type = SelectedType();
        if (type == kEatMvmt) {
            Check(dlg, kMvmt, true); Check(dlg, kSingle, false); Check(dlg, kMvst, false);
            Check(dlg, kNewMode, false); Check(dlg, kAddMode, true);
            Enable(dlg, kSingle, false);
            if (ForFile()) CodePageField(dlg, true);
        } else if (type == kEatMvst) {
            Check(dlg, kMvst, true); Check(dlg, kSingle, false); Check(dlg, kMvmt, false);
            if (ForFile()) CodePageField(dlg, true);
            USHORT data = MvstDataButton();
            // An EAT_MVST group holds one data type for all its entries, so the button of that
            // type stays usable and the other two are disabled.
            for (USHORT id : {kAscii, kBinary, kIcon}) {
                Check(dlg, id, id == data);
                Enable(dlg, id, id == data);
            }
            Check(dlg, kNewMode, false); Check(dlg, kAddMode, true);
            Enable(dlg, kSingle, false); Enable(dlg, kMvmt, false);
        } else {
            // A single-value EA cannot take a second value. With a selected .LONGNAME of plain
            // text, for example, the type is neither multi-value kind, so the value buttons and OK
            // are greyed.
            Check(dlg, kSingle, true); Check(dlg, kNewMode, false); Check(dlg, kAddMode, false);
            for (USHORT id : {kSingle, kMvst, kMvmt, kOk}) Enable(dlg, id, false);
            CodePageField(dlg, false);
        }
        return;
    }
    // The preset goes by the list line last chosen, not by the text in the name field.
    if (index < 10) {
        const Preset& p = kPresets[index];
        for (USHORT id : {kSingle, kMvst, kMvmt}) Check(dlg, id, id == p.valueButton);
        for (USHORT id : {kAscii, kBinary, kIcon}) Check(dlg, id, id == p.dataButton);
        for (USHORT id : p.disabled) Enable(dlg, id, false);
        Check(dlg, kNewMode, true); Check(dlg, kAddMode, false);
        if (p.codePage && ForFile()) CodePageField(dlg, true);
        // .CODEPAGE is offered with the process's current code page, the first number DosQueryCp
        // returns; on a system running 850 the field shows "850". The branch returns early because
        // the lines below empty the code page again.
        if (index == 7 && ForFile()) {
            ULONG cps[4] = {}, got = 0;
            if (DosQueryCp(sizeof cps, cps, &got) == NO_ERROR && got) {
                WinSetDlgItemText(dlg, kCodePage, Format("%lu", (unsigned long)cps[0]).c_str());
                CopyText(request->codePage, Format("%lu", (unsigned long)cps[0]).c_str());
            }
            return;
        }
    }
    request->codePage[0] = 0;
    WinSetDlgItemText(dlg, kCodePage, "");
}

// Stores the request before anything else, since later notifications look it up in the window word
// and are ignored while it is null.
MRESULT OnInitDlg(HWND dlg, AddEARequest* request) {
    WinSetWindowPtr(dlg, QWL_USER, request);
    if (!request) return MRFROMLONG(FALSE);
    ViewerState& v = V();
    v.addDialogOpen = dlg;
    CenterDialog(v.dialog, dlg, 0, 0);
    HPOINTER icon = RemoveMenuItems(dlg);
    // The icon handle is kept in the second window word until Dismiss destroys it.
    WinSetWindowULong(dlg, QWL_USER + 4, icon);
    CreateCloseBtn(dlg);
    if (IniData* ini = Ini(); ini && ini->fOwnColors) {
        for (USHORT id : {kName, kCodePage}) {
            SetFgndBkgdColor(WinWindowFromID(dlg, id), ini->rgbTextFore, ini->rgbTextBack);
            SetHiliteColor(WinWindowFromID(dlg, id), ini->rgbHiliteFore, ini->rgbHiliteBack);
        }
        SetFgndBkgdColor(WinWindowFromID(dlg, kOk), ini->rgbButtonFore, ini->rgbButtonBack);
    }
    // 14 is the length of "12.System VIO", 13 characters, plus its NUL.
    for (USHORT id : {kName, kCodePage})
        WinSetPresParam(WinWindowFromID(dlg, id), PP_FONTNAMESIZE, 14, const_cast<char*>("12.System VIO"));
    // The limits leave room for the NUL in the request: 255 characters for name[256] and 15 for
    // codePage[16]. An EA's name length is also a single byte, so 255 is the most it can express.
    WinSendDlgItemMsg(dlg, kName, EM_SETTEXTLIMIT, MPFROMSHORT(255), MPVOID);
    WinSendDlgItemMsg(dlg, kCodePage, EM_SETTEXTLIMIT, MPFROMSHORT(15), MPVOID);
    request->codePage[0] = 0;
    // LIT_END keeps the line numbers equal to the indexes of kPresets, which OnControl relies on
    // when it stores the selection; sorted insertion would break that.
    for (const Preset& p : kPresets)
        WinSendDlgItemMsg(dlg, kName, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(p.name));
    Check(dlg, kAscii, true); Check(dlg, kSingle, true); Check(dlg, kNewMode, true);
    if (v.pFeaData && std::strcmp(ItemName(v.pFeaData), ".COMMENTS") == 0) Enable(dlg, kOk, false);
    Enable(dlg, kBinary, false);
    CodePageField(dlg, false);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, kName));
    WinSetDlgItemText(dlg, kName, kPresets[lastNameIndex < 10 ? lastNameIndex : 0].name);
    // TRUE tells the dialog manager that the focus has been set here, so it does not move it to
    // the first control.
    return MRFROMLONG(TRUE);
}

// The one way out of the dialog. It frees the icon and clears its window word before ending the
// modal loop, so the handle cannot be destroyed twice. Result 1 comes from OnOk alone; the cancel
// and close paths pass 0.
void Dismiss(HWND dlg, ULONG result) {
    WinShowWindow(dlg, FALSE);
    if (HPOINTER icon = WinQueryWindowULong(dlg, QWL_USER + 4)) WinDestroyPointer(icon);
    WinSetWindowULong(dlg, QWL_USER + 4, 0);
    WinDismissDlg(dlg, result);
}

// Checks the name and fills in the request from the buttons as they stand now. A refused name
// leaves the dialog open with the focus back on the name.
void OnOk(HWND dlg, AddEARequest* request) {
    std::string name = ItemText(dlg, kName);
    if (name.empty()) {
        MsgBoxLines("", "EA must named with 1 to 256 characters", "", 39, TRUE);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, kName));
        return;
    }
    // EA names are kept in capitals and FindLine compares exactly, so the name is folded before
    // the duplicate test: ".longname" becomes ".LONGNAME". Characters outside a to z stay as they
    // are.
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    bool single = Checked(dlg, kSingle);
    // A taken name is refused here for a single value only. For a multi-value type it is allowed,
    // because AddEA then splices into the existing EA.
    if (single && EANameInList(V().dialog, name.c_str(), FALSE)) {
        MsgBoxLines("", "Duplicate EA name", "", 39, TRUE);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, kName));
        return;
    }
    CopyText(request->name, name.c_str());
    request->dataType = Checked(dlg, kBinary) ? kEatBinary : Checked(dlg, kIcon) ? kEatIcon : kEatAscii;
    // Giving a single value the same word in both fields is what marks it as single later on.
    // Whatever valueType OnControl stored before is overwritten here.
    request->valueType = single ? request->dataType : Checked(dlg, kMvst) ? kEatMvst : kEatMvmt;
    request->multiValueMode = Checked(dlg, kAddMode) ? kAddMode : kNewMode;
    Dismiss(dlg, 1);
}

MRESULT OnControl(HWND dlg, AddEARequest* request, USHORT id, USHORT code) {
    // Each notification first turns OK on again, and the cases that refuse a choice switch it off
    // afterwards. OnOk repeats the duplicate test for a single value, so it does not depend on the
    // button's state.
    Enable(dlg, kOk, true);
    switch (id) {
        case kName:
            if (code == CBN_EFCHANGE) {
                // Posted so that the presets are applied once the combo box has finished its own
                // change. A one-character name is left alone, as in ApplyNamePresets.
                if (ItemText(dlg, kName).size() != 1 && V().eaCount) WinPostMsg(dlg, kWmApplyPresets, MPFROMSHORT(lastNameIndex), MPVOID);
            } else if (code == CBN_LBSELECT) {
                request->codePage[0] = 0;
                SHORT at = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, kName, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
                // LM_QUERYSELECTION answers with a negative number when no line is selected; the
                // previous index is then kept.
                if (at >= 0) lastNameIndex = USHORT(at);
                WinPostMsg(dlg, kWmApplyPresets, MPFROMSHORT(lastNameIndex), MPVOID);
            }
            return 0;
        case kCodePage:
            if (code == EN_CHANGE && ForFile()) CopyText(request->codePage, ItemText(dlg, kCodePage, 16).c_str());
            return 0;
        case kCritical: request->flags = Checked(dlg, kCritical) ? 0x80 : 0; return 0;
        case kAscii:
        case kBinary:
        case kIcon:
            if (code == BN_CLICKED) {
                // The buttons are made exclusive by hand: the clicked one is checked and the other
                // two are cleared.
                for (USHORT b : {kAscii, kBinary, kIcon}) Check(dlg, b, b == id);
                WinPostMsg(dlg, kWmEnableItem, MPFROM2SHORT(kCodePage, 0), MPVOID);
                WinPostMsg(dlg, kWmEnableItem, MPFROM2SHORT(kCodePageLabel, 0), MPVOID);
            }
            return 0;
        case kSingle:
            if (code == BN_CLICKED) {
                // A single value is a whole EA, so adding to an existing one is switched off.
                Check(dlg, kNewMode, true); Enable(dlg, kNewMode, true); Enable(dlg, kAddMode, false);
                CodePageField(dlg, false);
                request->valueType = 0;
                if (EANameInList(V().dialog, ItemText(dlg, kName).c_str(), FALSE)) {
                    Enable(dlg, kOk, false);
                    WinAlarm(HWND_DESKTOP, WA_WARNING);
                }
            }
            return 0;
        case kMvst:
        case kMvmt:
            if (code == BN_CLICKED && Checked(dlg, id)) {
                if (ForFile()) CodePageField(dlg, true);
                Enable(dlg, kOk, true); Enable(dlg, kNewMode, true);
                request->valueType = id == kMvst ? kEatMvst : kEatMvmt;
                // If the name is already listed, adding to that EA becomes the default; the user
                // can still switch to a new group.
                if (EANameInList(V().dialog, ItemText(dlg, kName).c_str(), FALSE)) {
                    Enable(dlg, kAddMode, true); Check(dlg, kAddMode, true); Check(dlg, kNewMode, false);
                    if (id == kMvst) {
                        Check(dlg, kSingle, false); Check(dlg, kMvmt, false); Check(dlg, kMvst, true);
                        USHORT data = MvstDataButton() == kIcon ? kIcon : kBinary;
                        for (USHORT b : {kAscii, kBinary, kIcon}) {
                            Check(dlg, b, b == data);
                            Enable(dlg, b, b == data);
                        }
                    }
                }
            }
            return 0;
        case kNewMode:
        case kAddMode: WinInvalidateRect(dlg, nullptr, TRUE); return 0;
        default: return 0;
    }
}

// Low byte first, the order of words inside an EA: 850, which is 0x0352, is stored as 52 03.
void PutWordTo(ValueBytes& v, USHORT w) {
    v.push_back(BYTE(w));
    v.push_back(BYTE(w >> 8));
}

// The value of a new EA by the request.
ValueBytes NewValue(const AddEARequest& r) {
    // A single value is its type and a zero length, 4 bytes. A multi-value one is 10 bytes: type,
    // code page, count 1, data type, length 0. The same 10 bytes fit both multi-value kinds,
    // because the data type word is the common type in an EAT_MVST group and the entry's own type
    // in an EAT_MVMT group.
    ValueBytes v;
    // Empty text converts to 0, which goes into the header when no code page was given.
    USHORT cp = USHORT(std::strtoul(r.codePage, nullptr, 10));
    if (r.dataType == r.valueType) {
        PutWordTo(v, r.dataType);
        if (std::strcmp(r.name, ".CODEPAGE") == 0 && r.codePage[0]) {
            // A code page is one data word, 0 included.
            PutWordTo(v, 2);
            PutWordTo(v, cp);
        } else {
            PutWordTo(v, 0);
        }
        return v;
    }
    PutWordTo(v, r.valueType);
    PutWordTo(v, cp);
    PutWordTo(v, 1);
    PutWordTo(v, r.dataType);
    PutWordTo(v, 0);
    return v;
}

// Exact, case-sensitive search; lines without an item are passed over, and -1 means not found.
SHORT FindLine(HWND viewer, const char* name) {
    SHORT lines = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(viewer, kItemEAList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
    for (SHORT i = 0; i < lines; ++i)
        if (EAItem* item = LineItem(viewer, i); item && std::strcmp(ItemName(item), name) == 0) return i;
    return -1;
}

void AfterSplice(HWND viewer) {
    for (USHORT id : {kItemEdit, kItemDel, kItemSave}) WinEnableControl(viewer, id, TRUE);
    // Sent rather than posted, so the viewer's Edit command has run before AddEA returns and the
    // viewer looks at editMode.
    WinSendMsg(viewer, WM_COMMAND, MPFROMSHORT(kItemEdit), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

}  // namespace

BOOL EANameInList(HWND viewer, PCSZ name, BOOL fSkip) {
    if (fSkip || !name) return FALSE;
    return FindLine(viewer, name) >= 0;
}

// Counts a word at even offsets. An odd last byte is not read: with 5 bytes the words at 0 and 2
// are compared. Data starting with a zero word counts as empty.
USHORT CountWord(const void* data, USHORT word, USHORT bytes) {
    auto* p = static_cast<const BYTE*>(data);
    if (!p || bytes < 2 || Word(p) == 0) return 0;
    USHORT n = 0;
    for (USHORT i = 0; i + 1 < bytes; i += 2) n += Word(p + i) == word;
    return n;
}

// Takes a 4-byte entry, type and zero length, and puts it into the selected group. FALSE means
// there was no usable group; a failure that has already been reported to the user returns TRUE.
BOOL AddMVElement(HWND viewer, const ValueBytes& entry) {
    ViewerState& v = V();
    ValueSpan span = SelectedSpan();
    // The six bytes of type, code page and count must lie inside the value before the header is
    // read.
    if (!v.pFeaData || !v.pbGroup || !span.Holds(v.pbGroup, 6)) return FALSE;
    MvHeader h;
    ReadMvHeader(span, v.pbGroup, &h);
    // Null stands for a group whose entries carry their own types. For EAT_MVST the group pointer
    // lets EntryLength find the common type.
    const BYTE* mvst = h.type == kEatMvst ? v.pbGroup : nullptr;
    // Behind the selected entry, or behind the header when none is selected.
    const BYTE* after = v.pbValue && v.pbValue != v.pbGroup && span.Holds(v.pbValue, 2) ? v.pbValue : nullptr;
    size_t insertAt = size_t(v.pbGroup - span.begin) + h.entriesAt;
    // An entry at offset 6 that takes 9 bytes puts the new one at 15. A length that cannot be
    // worked out stops the splice before anything has changed.
    if (after) {
        USHORT length = EntryLength(span, after, mvst, nullptr);
        if (length == kBadLength) return ShowCorruptEA(viewer), TRUE;
        insertAt = size_t(after - span.begin) + length;
    }
    // EAT_MVST entries have no type word of their own, so the last two bytes, the zero length, are
    // inserted; an EAT_MVMT group gets all four.
    ValueBytes piece = mvst ? ValueBytes(entry.end() - 2, entry.end()) : entry;
    size_t groupAt = size_t(v.pbGroup - span.begin);
    ValueBytes old(span.begin, span.End()), out;
    LogDebugMsg(Format("TypeOffset[%d]  pType[%04X %04X %04X]", int(groupAt), Word(v.pbGroup), Word(v.pbGroup + 2),
                       Word(v.pbGroup + 4)).c_str(), FALSE);
    WinSetWindowText(viewer, Format("TypeOffset[%d]  pType[%04X %04X %04X]", int(groupAt), Word(v.pbGroup),
                                    Word(v.pbGroup + 2), Word(v.pbGroup + 4)).c_str());
    if (!InsertEntry(old, groupAt, insertAt, piece, &out)) {
        SetStatus(viewer, "Data exceeds buffer size!");
        return TRUE;
    }
    // Read before the item is replaced; the new line goes directly below this one.
    SHORT entryLine = SelectedLine(viewer, kItemDataTypeList);
    // Offsets behind the insertion point move by the size of the piece, 2 or 4 bytes.
    if (!ReplaceSelectedItem(viewer, out, insertAt, ptrdiff_t(piece.size()))) {
        MsgBoxLines("", "Memory allocation error!", "Add MV Data", 39, TRUE);
        return TRUE;
    }
    v.pFeaData->elementView = 1;
    // The item has been reallocated, so span, mvst and after point into the old one. The new entry
    // is addressed by its offset, and the span is fetched again below.
    v.pbValue = ItemValue(v.pFeaData) + insertAt;
    v.valueLength = 0;
    v.binaryState = 0;
    USHORT type = mvst ? CommonType(SelectedSpan(), v.pbGroup) : Word(entry.data());
    const char* text = type == kEatIcon ? "Icon" : type == kEatAscii ? "Ascii" : type == kEatBinary ? "Binary" : "Unknown";
    SHORT line = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(viewer, kItemDataTypeList, LM_INSERTITEM,
                                                      MPFROMSHORT(entryLine >= 0 ? entryLine + 1 : LIT_END), MPFROMP(text))));
    if (line >= 0) {
        // The handle goes in before the line is selected, because the selection makes the viewer
        // run its LN_SELECT code for this list, which shows the element.
        SetTypeHandle(viewer, kItemDataTypeList, line, v.pbValue);
        WinSendDlgItemMsg(viewer, kItemDataTypeList, LM_SELECTITEM, MPFROMSHORT(line), MPFROMSHORT(TRUE));
    }
    AfterSplice(viewer);
    return TRUE;
}

// Adds a whole group to the selected EA. AppendGroup reports where the new group begins and
// whether the old value was wrapped in a further header.
BOOL AddMVGroup(HWND viewer, const ValueBytes& group) {
    ViewerState& v = V();
    ValueSpan span = SelectedSpan();
    if (!v.pFeaData) return FALSE;
    ValueBytes old(span.begin, span.End()), out;
    size_t groupAt = 0;
    bool wrapped = false;
    // The groups are counted by walking them: a data word equal to the type is no group.
    if (!AppendGroup(old, group, &out, &groupAt, &wrapped)) {
        SetStatus(viewer, "The selected EA appears to be corrupt.");
        return TRUE;
    }
    // Wrapping puts 4 bytes in front of the old value, so all old offsets move: what was at 10 is
    // then at 14. Without wrapping the old bytes keep their places.
    if (!ReplaceSelectedItem(viewer, out, 0, wrapped ? 4 : 0)) {
        MsgBoxLines("", "Memory allocation error!", "Add MV Data", 39, TRUE);
        return TRUE;
    }
    v.pFeaData->elementView = 0;
    v.valueLength = 0;
    v.binaryState = 0;
    // Show the groups again from the new value and select the new one.
    ShowMultiValueEA(viewer, ItemValue(v.pFeaData));
    SHORT lines = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(viewer, kItemTypeList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
    for (SHORT i = 0; i < lines; ++i)
        if (TypeHandle(viewer, kItemTypeList, i) == ItemValue(v.pFeaData) + groupAt)
            WinSendDlgItemMsg(viewer, kItemTypeList, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
    // Set from groupAt after the lists are refilled, so both pointers refer to the new item. The
    // value pointer starts 6 bytes on, behind the type, code page and count words.
    v.pbGroup = ItemValue(v.pFeaData) + groupAt;
    v.pbValue = v.pbGroup + 6;
    AfterSplice(viewer);
    return TRUE;
}

// TRUE makes the viewer refresh the EA size and enter edit mode if needed; cancelling or a failed
// new item gives FALSE.
BOOL AddEA(HWND viewer) {
    ViewerState& v = V();
    auto* request = static_cast<AddEARequest*>(std::calloc(1, sizeof(AddEARequest)));
    if (!request) return FALSE;
    v.binaryState = 0;
    // WinDlgBox returns after Dismiss has ended the dialog, so the request stays valid for as long
    // as the handlers use it.
    ULONG result = WinDlgBox(HWND_DESKTOP, viewer, AddEADlgProc, G().hmod.load(), kDlgAddEA, request);
    v.addDialogOpen = 0;
    if (result != 1) {
        std::free(request);
        return FALSE;
    }
    // Copied and freed at once, so the many returns below have nothing to release.
    AddEARequest r = *request;
    std::free(request);
    ValueBytes value = NewValue(r);
    if (r.dataType != r.valueType) {
        SHORT line = FindLine(viewer, r.name);
        if (line >= 0) {
            // The entry or group goes into the EA of that name: it is selected first.
            if (!v.pFeaData || std::strcmp(ItemName(v.pFeaData), r.name) != 0)
                WinSendDlgItemMsg(viewer, kItemEAList, LM_SELECTITEM, MPFROMSHORT(line), MPFROMSHORT(TRUE));
            // Read after the selection above: LM_SELECTITEM is sent, so the viewer has already
            // moved pFeaData to the named EA.
            USHORT type = SelectedType();
            if (!IsMultiValue(type)) {
                MsgBoxLines("", "Duplicate EA name", "", 39, TRUE);
                return TRUE;
            }
            // 12080 is the id of kNewMode, stored by OnOk as the mode.
            if (r.multiValueMode == 12080) return AddMVGroup(viewer, value);
            // Dropping the 6 header bytes from the 10-byte value leaves the entry's type and
            // length.
            ValueBytes entry{value.begin() + 6, value.end()};
            return AddMVElement(viewer, entry);
        }
    } else if (FindLine(viewer, r.name) >= 0) {
        MsgBoxLines("", "Duplicate EA name", "", 39, TRUE);
        return FALSE;
    }
    EAItem* item = NewItem(r.flags, r.name, value.data(), value.size());
    if (!item) {
        MsgBoxLines("", "Memory allocation error!", "Add EA module", 39, TRUE);
        return FALSE;
    }
    item->elementView = 1;
    ++v.eaCount;
    SHORT line = SHORT(SHORT1FROMMR(
        WinSendDlgItemMsg(viewer, kItemEAList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(r.name))));
    SetLineItem(viewer, line, item);
    bool codePage = std::strcmp(r.name, ".CODEPAGE") == 0;
    // .CODEPAGE already carries its value, so it counts as changed. The mark is set before the
    // line is selected, because the viewer's LN_SELECT code enables Save by it.
    if (codePage) item->modified = 1;
    WinSendDlgItemMsg(viewer, kItemEAList, LM_SELECTITEM, MPFROMSHORT(line), MPFROMSHORT(TRUE));
    // The viewer does not enter edit mode for an item marked modified, so the edit state and the
    // field's change flag are set here.
    if (codePage) {
        v.editMode = true;
        WinSendMsg(v.valueField, MLM_SETREADONLY, MPFROMLONG(FALSE), MPVOID);
        WinSendMsg(v.valueField, MLM_SETCHANGED, MPFROMLONG(TRUE), MPVOID);
    }
    WinEnableControl(viewer, kItemAdd, FALSE);
    WinEnableControl(viewer, kItemEdit, TRUE);
    WinEnableControl(viewer, kItemDel, TRUE);
    WinSetDlgItemText(viewer, kItemCount, Format("%d", int(v.eaCount)).c_str());
    return TRUE;
}

MRESULT EXPENTRY AddEADlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Null until OnInitDlg has stored the request, so notifications sent while the controls are
    // being created are dropped.
    auto* request = static_cast<AddEARequest*>(WinQueryWindowPtr(dlg, QWL_USER));
    switch (msg) {
        case WM_INITDLG: return OnInitDlg(dlg, static_cast<AddEARequest*>(PVOIDFROMMP(mp2)));
        case WM_CONTROL: return request ? OnControl(dlg, request, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)) : 0;
        case kWmEnableItem: Enable(dlg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0); return 0;
        case kWmApplyPresets:
            if (request) ApplyNamePresets(dlg, request, SHORT1FROMMP(mp1));
            return 0;
        case WM_COMMAND:
            // Handled here without WinDefDlgProc, whose default for a command is to dismiss the
            // dialog, which would bypass the icon's release in Dismiss.
            switch (SHORT1FROMMP(mp1)) {
                case kOk:
                    if (request) OnOk(dlg, request);
                    return 0;
                case kHelp: return HelpDlgDllHelp(dlg, WM_HELP, mp1, mp2);
                case DID_CANCEL:
                case kCmdCloseButton: Dismiss(dlg, 0); return 0;
                default: return 0;
            }
        case WM_CLOSE: Dismiss(dlg, 0); return 0;
        case WM_HELP: return HelpDlgDllHelp(dlg, msg, mp1, mp2);
        default: return WinDefDlgProc(dlg, msg, mp1, mp2);
    }
}

}  // namespace tw::ea
