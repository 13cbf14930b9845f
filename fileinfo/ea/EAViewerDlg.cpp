// EAViewerDlgProc: the EA viewer dialog 12000 (modeless, one at a time):
// its start, its buttons and lists, the value field's subclass and closing.
#include "shared/DialogPlacement.h"
#include "fileinfo/ea/EAViewer.h"
#include "fileinfo/ea/EaWords.h"
#include "shared/ErrorBox.h"
#include "shared/Globals.h"
#include "shared/MsgBox.h"
#include "shared/PresColors.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/pmdlg.h"
#include "os2/pmmle.h"
#include "tarncore/tarncore.h"
#include <cstring>
#include <new>

// Runs the EA viewer from creation to destruction and turns its messages into operations on the
// shared ViewerState. OnInitDlg resets that state, attaches the edit block to the value field,
// subclasses the field and loads the path. After that, OnControl follows the list selections and
// OnCommand dispatches the buttons. An edit travels from the value field through Update into the
// item in memory, and reaches the file when Save or Close calls WriteEA. Keys and clicks in the
// field pass through ValueFieldProc first, which enforces view mode and keeps the hex cursor in
// step. Close asks its questions before it frees anything, and clears the window pointers so that
// late messages find nothing.
extern "C" MRESULT APIENTRY HelpDlgDllHelp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

namespace tw::ea {
namespace {

constexpr ULONG kEditDataSize = sizeof(EAEditData);

// The position stays all zero if the control cannot be queried.
SWP PosOf(HWND dlg, USHORT id) {
    SWP swp{};
    WinQueryWindowPos(WinWindowFromID(dlg, id), &swp);
    return swp;
}

// The length given to the presentation parameter includes the closing NUL.
void SetFont(HWND h, const char* font) { WinSetPresParam(h, PP_FONTNAMESIZE, ULONG(std::strlen(font) + 1), const_cast<char*>(font)); }

bool HasEAs() { return V().eaCount != 0; }

// Copies the record into the settings block in memory. SavedPosition reads the same bytes back, so
// both must agree on SWPREC and its place.
void SavePosition(HWND dlg) {
    IniData* ini = Ini();
    if (!ini) return;
    SWP swp{};
    WinQueryWindowPos(dlg, &swp);
    SWPREC rec{swp.fl, swp.cy, swp.cx, swp.y, swp.x, swp.hwndInsertBehind, swp.hwnd, 0, 0};
    std::memcpy(reinterpret_cast<char*>(ini) + offsetof(IniData, swpEAViewer), &rec, sizeof rec);
}

bool SavedPosition(SWPREC* rec) {
    IniData* ini = Ini();
    if (!ini) return false;
    std::memcpy(rec, reinterpret_cast<char*>(ini) + offsetof(IniData, swpEAViewer), sizeof *rec);
    // A width of 0 means no position has been saved yet, and the caller centres the dialog
    // instead.
    return rec->cx != 0;
}

// Common end for a start that failed after the edit block was allocated: it reports the PM error,
// frees the block and destroys the dialog.
void Fail(HWND dlg, const char* what, EAEditData* ed) {
    ShowErrorBox("Tarnwell/2", what, GetPMError(), MB_ICONHAND);
    if (ed) DosFreeMem(ed);
    WinDestroyWindow(dlg);
}

// The order matters: state, edit block, subclass, icon button, remembered positions, and only then
// the first load, which uses all of them.
MRESULT OnInitDlg(HWND dlg, MPARAM mp2) {
    ViewerState& v = V();
    // Drops whatever the previous viewer left behind. Nothing is freed here, so Close must already
    // have released what the old pointers referred to.
    v = ViewerState{};
    v.dialog = dlg;
    const char* path = static_cast<const char*>(PVOIDFROMMP(mp2));
    v.valueField = WinWindowFromID(dlg, kItemValue);
    if (!path || !v.valueField) {
        MsgBoxLines("", "Internal pointer error!", "", 39, TRUE);
        return MRFROMLONG(FALSE);
    }
    SWPREC saved{};
    WndData* wnd = Wnd();
    // Only the position is restored: with SWP_MOVE alone, the zero sizes are ignored.
    if (SavedPosition(&saved)) WinSetWindowPos(dlg, 0, saved.x, saved.y, 0, 0, SWP_MOVE);
    else if (wnd) CenterDialog(wnd->hwndClient ? wnd->hwndClient : wnd->hwndFrame, dlg, 0, 0);
    CreateCloseBtn(dlg);
    v.dialogIcon = RemoveMenuItems(dlg);
    if (IniData* ini = Ini()) ini->ulEASelection = 0;
    PVOID block = nullptr;
    if (DosAllocMem(&block, kEditDataSize, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR || !block) {
        MsgBoxLines("", "Memory allocation error!", "Binary buffer", 39, TRUE);
        WinDestroyWindow(dlg);
        return MRFROMLONG(FALSE);
    }
    std::memset(block, 0, kEditDataSize);
    auto* ed = static_cast<EAEditData*>(block);
    // Attached before subclassing, so ValueFieldProc finds the block from its first message on.
    if (!WinSetWindowPtr(v.valueField, QWL_USER, ed)) return Fail(dlg, "WinSetWindowPtr error", ed), MRFROMLONG(FALSE);
    v.mleProc = WinSubclassWindow(v.valueField, ValueFieldProc);
    if (!v.mleProc) return Fail(dlg, "WinSubclassWindow error", ed), MRFROMLONG(FALSE);
    SWP field = PosOf(dlg, kItemValue);
    BTNCDATA cd{sizeof(BTNCDATA), 0, 0, 0};
    // A 48 by 48 button centred over the value field: with x 100 and width 300 it starts at 100 +
    // 150 - 24 = 226. It is created without WS_VISIBLE, so it stays hidden until an icon view
    // shows it.
    v.iconButton = WinCreateWindow(dlg, WC_BUTTON, "Edit", BS_ICON, field.x + field.cx / 2 - 24, field.y + field.cy / 2 - 24,
                                   48, 48, dlg, HWND_TOP, kItemIconButton, &cd, nullptr);
    if (!v.iconButton) {
        // The field is already subclassed, so its pointer is cleared before Fail frees the block;
        // messages during destruction then find no block.
        WinSetWindowPtr(v.valueField, QWL_USER, nullptr);
        return Fail(dlg, "WinCreateWindow error", ed), MRFROMLONG(FALSE);
    }
    WinSetWindowText(v.iconButton, "Import/nIcon");
    if (wnd) wnd->hwndEAViewer = dlg;
    SetFont(v.valueField, "5.System VIO");
    for (USHORT id : {kItemEAList, kItemTypeList, kItemDataTypeList}) SetFont(WinWindowFromID(dlg, id), "12.System VIO");
    v.typeColumnsShown = true;
    // Recorded before the first load, while the controls still stand where the dialog template put
    // them.
    v.eaListPos = PosOf(dlg, kItemEAList);
    v.valueFieldPos = field;
    v.typeListPos = PosOf(dlg, kItemTypeList);
    v.dataTypeListPos = PosOf(dlg, kItemDataTypeList);
    v.binaryState = 0;
    // The dialog keeps its own copy of the path, since the caller's string may not outlive this
    // call. It is released with delete[] in Close or, failing that, in WM_DESTROY; Ready takes its
    // presence as a sign that the start succeeded.
    auto* copy = new (std::nothrow) char[260]();
    if (copy) CopyText(copy, 260, path);
    WinSetWindowPtr(dlg, QWL_USER, copy);
    v.selectByUser = true;
    if (copy) UpdateEAViewer(copy, dlg);
    // Loading decides whether an EA is selected; without one there is nothing to edit or delete.
    if (!v.pFeaData) {
        WinEnableControl(dlg, kItemEdit, FALSE);
        WinEnableControl(dlg, kItemDel, FALSE);
        WinSetDlgItemText(dlg, kItemCount, "0");
    } else {
        WinEnableControl(dlg, kItemDel, TRUE);
    }
    WinSendMsg(v.valueField, MLM_SETREADONLY, MPFROMLONG(TRUE), MPVOID);
    WinSetDlgItemText(dlg, kItemEdit, "~Edit");
    ButtonColors(dlg, {kItemEdit});
    WinEnableControl(dlg, kItemSave, FALSE);
    WinEnableControl(dlg, kItemDataView, TRUE);
    v.viewMode = true;
    SetStatus(dlg, "Select any file or directory to view extended attributes.");
    v.dialogReady = true;
    v.selectByUser = false;
    // Selecting the first line sends LN_SELECT, so OnControl shows that EA before the window
    // becomes visible.
    if (v.eaCount) WinSendDlgItemMsg(dlg, kItemEAList, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    WinShowWindow(dlg, TRUE);
    // Filling the view is not a user's change, so the mark is taken off and closing will not ask
    // about this EA.
    if (v.pFeaData) v.pFeaData->modified = 0;
    // FALSE leaves the choice of the focus to the dialog manager.
    return MRFROMLONG(FALSE);
}

// Offers to save, then releases the items, the list, the edit block, the path copy and the icons,
// and destroys the window last.
void Close(HWND dlg) {
    ViewerState& v = V();
    EAEditData* ed = EditData();
    if (ed && v.pFeaData && WinIsWindowVisible(dlg)) {
        if (v.valueUpdated) {
            SHORT lines = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, kItemEAList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
            // Walks the whole list, because changes may wait in items other than the selected one.
            // Answering anything but Yes drops that item's change.
            for (SHORT i = 0; i < lines; ++i) {
                EAItem* item = LineItem(dlg, i);
                if (!item || !item->modified) continue;
                std::string line1 = Format("The %s EA has been modifed.", ItemName(item));
                if (MsgBoxLines(line1.c_str(), "Save this EA?", "", 20, TRUE) == kTwMbidYes) WriteEA(dlg, v.eaPath, item);
            }
        }
        // Four bytes are enough, as the text is only tested for being empty.
        char text[4] = {};
        WinQueryWindowText(v.valueField, sizeof text, text);
        if (v.hexView && ed->dataLength == 0 && !text[0] && v.pFeaData) {
            // Any answer but Yes keeps the viewer open. That is possible here because nothing has
            // been freed yet.
            if (MsgBoxLines("The selected EA has no data value!", "Closing will delete this EA.", "Close and delete EA?", 20,
                            TRUE) != kTwMbidYes)
                return;
            DeleteSelectedEA(dlg);
        }
    }
    // Set before the list is emptied, so that code running during the teardown can tell that the
    // viewer is closing.
    v.viewerClosing = true;
    FreeListItems(dlg);
    FreeFileEA(v.eaList);
    v.eaList = nullptr;
    if (ed) {
        // The dump is a separate allocation known only through the block, so it must go first.
        if (ed->hexText) DosFreeMem(ed->hexText);
        // The field stays subclassed until the window is destroyed; with the pointer cleared,
        // ValueFieldProc no longer reaches for the freed block.
        WinSetWindowPtr(v.valueField, QWL_USER, nullptr);
        DosFreeMem(ed);
    }
    delete[] static_cast<char*>(WinQueryWindowPtr(dlg, QWL_USER));
    // Cleared because WM_DESTROY frees the same pointer; a second delete[] there then gets null
    // and does nothing.
    WinSetWindowPtr(dlg, QWL_USER, nullptr);
    SavePosition(dlg);
    if (WndData* wnd = Wnd(); wnd && wnd->hwndEAViewer == dlg) wnd->hwndEAViewer = 0;
    WinShowWindow(dlg, FALSE);
    if (v.iconPointer) WinDestroyPointer(v.iconPointer);
    if (v.dialogIcon) WinDestroyPointer(v.dialogIcon);
    v.iconPointer = v.dialogIcon = 0;
    v.dialog = 0;
    v.valueField = 0;
    WinDestroyWindow(dlg);
}

// True when both the edit block and the path copy exist, which OnCommand requires for everything
// except cancelling and closing.
bool Ready(HWND dlg) { return EditData() && WinQueryWindowPtr(dlg, QWL_USER); }

// Moves the binary view one step per press: 0 the value, 1 its bytes, 2 the whole EA entry, 3 the
// file's EA list, then 0 again. In edit mode it goes between 0 and 1. The higher states are tested
// first and each branch returns, so one press cannot take two steps.
void DataView(HWND dlg) {
    ViewerState& v = V();
    EAEditData* ed = EditData();
    auto plainColors = [&] { PlainColors(WinWindowFromID(dlg, kItemDataView)); };
    if (!v.editMode && v.binaryState == 2) {
        // Reads the list afresh from the file, so unsaved changes do not appear in this view. If
        // that fails, control falls through to the end and the view returns to state 0.
        PFEA2LIST list = GetFileEA(v.eaPath);
        if (list) {
            // The dump's length is a USHORT, so a longer list is shown up to 65535 bytes.
            ULONG cb = std::min<ULONG>(list->cbList, 0xFFFF);
            ShowHexValue(dlg, list, USHORT(cb), {0, 0, false});
            FreeFileEA(list);
            WinSetDlgItemText(dlg, kItemDataView, "Binary view of EA List");
            ShowDataLength(dlg, cb);
            SetFgndBkgdColor(WinWindowFromID(dlg, kItemDataView), 0x000000, 0x00FFFF);
            WinEnableControl(dlg, kItemAdd, FALSE);
            v.binaryState = 3;
            return;
        }
    }
    if (!v.editMode && v.binaryState == 1 && v.hexView && v.pFeaData) {
        // Shows the FEA2 entry with its header and name. The zero range says that these bytes
        // stand for no part of the value, so they cannot be taken for an edit of it.
        ShowHexValue(dlg, &v.pFeaData->fea, USHORT(FeaEntrySize(v.pFeaData->fea)), {0, 0, false});
        WinSetDlgItemText(dlg, kItemDataView, "Binary view of EA");
        ShowDataLength(dlg, ULONG(FeaEntrySize(v.pFeaData->fea)));
        SetFgndBkgdColor(WinWindowFromID(dlg, kItemDataView), 0x000000, 0xFFFF00);
        WinEnableControl(dlg, kItemAdd, FALSE);
        v.binaryState = 2;
        return;
    }
    if (v.binaryState == 0 && v.pFeaData) {
        // The text limit is raised before the dump goes in, because a dump is longer than the
        // bytes it shows.
        v.mleLimit = 65535;
        WinSendMsg(v.valueField, MLM_SETTEXTLIMIT, MPFROMLONG(65535), MPVOID);
        ShowValueField(dlg, 0);
        v.binaryState = 1;
        WinSetDlgItemText(dlg, kItemDataView, "Binary EA value");
        ValueSpan span = SelectedSpan();
        // Starts at the selected group if that lies inside the value, otherwise at the beginning.
        // For a 40-byte value with the group at 10, the last 30 bytes are shown.
        const BYTE* from = v.pbGroup && span.Holds(v.pbGroup, 0) ? v.pbGroup : span.begin;
        size_t at = size_t(from - span.begin);
        // While editing, the bytes come from the edit block, so changes not yet put into the EA
        // stay visible and v.shown keeps its meaning for Update.
        if (v.editMode && ed && ed->hexText && ed->dataLength) {
            ShowHexValue(dlg, ed->value, USHORT(ed->dataLength), v.shown);
        } else {
            ShowHexValue(dlg, from, USHORT(span.size - at), {at, span.size - at, false});
        }
        ShowDataLength(dlg, ULONG(span.size - at));
        WinEnableControl(dlg, kItemAdd, FALSE);
        return;
    }
    // Every case not handled above ends here: the normal view returns and Add is allowed again.
    v.binaryState = 0;
    WinEnableControl(dlg, kItemAdd, TRUE);
    plainColors();
    ShowSelectedEA(dlg);
}

// Switches a multi-value EA between one element and all its entries. The item's elementView is
// kept as the opposite of mvWholeView.
void DataLength(HWND dlg) {
    ViewerState& v = V();
    EAItem* item = v.pFeaData;
    USHORT type = item && item->fea.cbValue >= 2 ? Word(ItemValue(item)) : 0;
    if (item && IsMultiValue(type)) {
        v.mvWholeView = !v.mvWholeView;
        item->elementView = v.mvWholeView ? 0 : 1;
        if (v.mvWholeView) {
            WidenEAList(dlg);
            ShowTextValue(dlg, nullptr, 0, FALSE);
            SetStatus(dlg, "All entries of the EA (View mode).");
        } else {
            NarrowEAList(dlg);
            ShowSelectedMVGroup(dlg);
        }
        return;
    }
    SetStatus(dlg, "The selected attribute is not a multi-value type.");
    BeepOption(100, 60);
}

// Writes the item as it stands in memory, when the field or the item is marked changed. Text typed
// into the field gets into the item through Update, not here.
void Save(HWND dlg) {
    ViewerState& v = V();
    if (!v.pFeaData) return;
    BOOL changed = BOOL(LONGFROMMR(WinSendMsg(v.valueField, MLM_QUERYCHANGED, MPVOID, MPVOID)));
    if (changed || v.pFeaData->modified) {
        // Copied first, so the message does not depend on the item after the write.
        std::string name = ItemName(v.pFeaData);
        if (WriteEA(dlg, v.eaPath, v.pFeaData)) SetStatus(dlg, Format("Saved extended attribute %s.", name.c_str()));
    } else {
        MsgBoxLines("", "No data change detected!", "", 16, TRUE);
    }
    // Leaving edit mode may replace the status line, so the outcome of the write is read first and
    // put back afterwards.
    std::string status = [&] {
        char text[256] = {};
        WinQueryDlgItemText(dlg, kItemStatus, sizeof text, text);
        return std::string(text);
    }();
    LeaveEditMode(dlg);
    SetStatus(dlg, status);
}

// Puts the field's content into the selected EA in memory; nothing goes to the file until Save. A
// hex view delivers the edited bytes, a text view the field's text.
void Update(HWND dlg) {
    ViewerState& v = V();
    EAEditData* ed = EditData();
    if (!v.pFeaData) return;
    if (!LONGFROMMR(WinSendMsg(v.valueField, MLM_QUERYCHANGED, MPVOID, MPVOID))) {
        LeaveEditMode(dlg);
        SetStatus(dlg, "No data change detected!");
        return;
    }
    BOOL spliced = FALSE;
    if (v.hexView) {
        // The block can hold 65536 bytes, but the length passed on is a USHORT, hence the cap at
        // 65535.
        if (ed && ed->dataLength) spliced = UpdateFeaData(dlg, ed->value, USHORT(std::min<ULONG>(ed->dataLength, 0xFFFF)));
        else SetStatus(dlg, "EA Data update error. No data.");
    } else {
        LONG length = WinQueryWindowTextLength(v.valueField);
        if (length >= 1 && length <= 65534) {
            // One more byte for the NUL; the string is then cut at its first NUL.
            std::string text(size_t(length) + 1, '\0');
            WinQueryWindowText(v.valueField, LONG(text.size()), text.data());
            text.resize(std::strlen(text.c_str()));
            spliced = UpdateFeaData(dlg, text.data(), USHORT(text.size()));
        } else {
            spliced = UpdateFeaData(dlg, "", 0);
        }
    }
    // UpdateFeaData may have put its reason into the status line; it is saved here so that a
    // refusal can show it again after edit mode ends.
    char status[256] = {};
    WinQueryDlgItemText(dlg, kItemStatus, sizeof status, status);
    if (spliced) {
        LeaveEditMode(dlg);
        SetStatus(dlg, "Data updated and may now be saved.");
        WinEnableControl(dlg, kItemSave, TRUE);
    } else {
        WarningSound(880, 100);
        LeaveEditMode(dlg);
        SetStatus(dlg, status);
    }
}

// One button serves both directions: it starts an edit, and while one is running it takes the
// change over through Update.
void Edit(HWND dlg) {
    ViewerState& v = V();
    if (v.editMode) return Update(dlg);
    ValueSpan span = SelectedSpan();
    // An icon is edited in the icon editor, not in the value field, so this test comes before
    // those about the field.
    if (v.pbValue && span.Holds(v.pbValue, 2) && Word(v.pbValue) == kEatIcon) return StartIconEdit(dlg, false);
    if (v.mvWholeView) {
        // The whole-value view joins every entry's text: there is no one entry to put it back into.
        SetStatus(dlg, "View mode!");
        BeepOption(100, 60);
        return;
    }
    if (LONGFROMMR(WinSendMsg(v.valueField, MLM_QUERYREADONLY, MPVOID, MPVOID))) {
        WinSendMsg(v.valueField, MLM_SETREADONLY, MPFROMLONG(FALSE), MPVOID);
        EnterEditMode(dlg);
    } else {
        WinSendMsg(v.valueField, MLM_SETREADONLY, MPFROMLONG(TRUE), MPVOID);
    }
}

MRESULT OnCommand(HWND dlg, MPARAM mp1, MPARAM mp2) {
    ViewerState& v = V();
    USHORT cmd = SHORT1FROMMP(mp1);
    // In edit mode the first Cancel abandons the edit; a further one, outside edit mode, closes
    // the viewer.
    if (cmd == DID_CANCEL && v.editMode) {
        LeaveEditMode(dlg);
        SetStatus(dlg, "");
        return 0;
    }
    // Closing is handled before the Ready test, so a viewer whose start was incomplete can still
    // be closed.
    if (cmd == DID_CANCEL || cmd == kCmdCloseButton || cmd == kScClose) {
        Close(dlg);
        return 0;
    }
    if (!Ready(dlg)) return 0;
    switch (cmd) {
        case kItemDataView:
            if (HasEAs()) DataView(dlg);
            return 0;
        case kItemDataLength:
            if (HasEAs() && v.fileEASize > 0) DataLength(dlg);
            return 0;
        case kItemSave:
            if (HasEAs()) Save(dlg);
            return 0;
        case kItemDel:
            if (HasEAs()) {
                DeleteSelectedEA(dlg);
                // The size is asked for again after the change and capped to fit the USHORT field.
                v.fileEASize = USHORT(std::min<ULONG>(GetEASize(dlg, v.eaPath), 0xFFFF));
            }
            return 0;
        case kItemEdit:
            if (HasEAs()) Edit(dlg);
            return 0;
        case kItemIconButton:
            if (HasEAs()) {
                // The shown icon is released and its handle zeroed before the import starts, so
                // Close will not destroy it a second time.
                if (v.iconPointer) WinDestroyPointer(v.iconPointer);
                v.iconPointer = 0;
                StartIconEdit(dlg, true);
            }
            return 0;
        case kItemAdd:
            if (AddEA(dlg)) {
                // A new item not marked modified still needs its value, so editing starts at once
                // unless AddEA has already started it. A new .CODEPAGE arrives marked modified and
                // is skipped.
                if (!v.pFeaData || !v.pFeaData->modified) {
                    if (!v.editMode) {
                        WinSendMsg(v.valueField, MLM_SETREADONLY, MPFROMLONG(FALSE), MPVOID);
                        EnterEditMode(dlg);
                    }
                }
                v.fileEASize = USHORT(std::min<ULONG>(GetEASize(dlg, v.eaPath), 0xFFFF));
            }
            return 0;
        case kItemHelp: return HelpDlgDllHelp(dlg, WM_HELP, mp1, mp2);
        default: return 0;
    }
}

MRESULT OnControl(HWND dlg, MPARAM mp1) {
    ViewerState& v = V();
    USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
    switch (id) {
        case kItemNoSelection:
            if (IniData* ini = Ini()) ini->ulEASelection = WinQueryButtonCheckstate(dlg, kItemNoSelection) ? 1 : 0;
            return 0;
        case kItemEAList:
            // Arrives for the user's selections and also when code sends LM_SELECTITEM, so both
            // take the same path through ShowSelectedEA.
            if (code == LN_SELECT) {
                v.selectByUser = true;
                SetStatus(dlg, "");
                ShowSelectedEA(dlg);
                // Tested after the call, because ShowSelectedEA is what sets pFeaData for the new
                // line.
                if (v.pFeaData) {
                    WinEnableControl(dlg, kItemSave, v.pFeaData->modified != 0);
                    if (v.pFeaData->modified) SetStatus(dlg, "The selected attribute has been modified but not saved.");
                }
                v.selectByUser = false;
            } else if (code == LN_ENTER) {
                ShowSelectedEA(dlg);
            }
            return 0;
        case kItemCritical:
            // Outside edit mode a click on the flag does not touch the EA.
            if (code != BN_CLICKED || !v.editMode || !HasEAs() || !v.pFeaData) return 0;
            if (MsgBoxLines("Warning!", "Changing this flag may affect system operation.", "Continue?", 20, TRUE) != kTwMbidYes)
                return 0;
            v.pFeaData->fea.fEA = WinQueryButtonCheckstate(dlg, kItemCritical) ? 0x80 : 0;
            // Both marks are needed: the item's own is what Close and a later selection look at,
            // the field's is what Update asks for.
            v.pFeaData->modified = 1;
            WinSendMsg(v.valueField, MLM_SETCHANGED, MPFROMLONG(TRUE), MPVOID);
            WinEnableControl(dlg, kItemSave, TRUE);
            return 0;
        case kItemTypeList:
            v.selectByUser = true;
            if ((code == LN_SELECT && v.pFeaData) || code == LN_ENTER) ShowSelectedMVGroup(dlg);
            v.selectByUser = false;
            return 0;
        case kItemDataTypeList:
            if ((code == LN_SELECT && v.pFeaData) || code == LN_ENTER) ShowSelectedMVElement(dlg);
            return 0;
        default: return 0;
    }
}

void ViewModeRefusal() {
    SetStatus(V().dialog, "View mode!");
    BeepOption(100, 60);
}

// Decides who gets a key: the dialog, the hex editor or the MLE. Returning TRUE marks the key as
// used, so the MLE never sees it.
MRESULT OnFieldChar(HWND field, MPARAM mp1, MPARAM mp2) {
    ViewerState& v = V();
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    // Key releases, and all keys while no EA is selected, go straight to the MLE.
    if (!v.pFeaData || (fs & KC_KEYUP)) return v.mleProc(field, WM_CHAR, mp1, mp2);
    bool virtualKey = (fs & KC_VIRTUALKEY) != 0;
    // The MLE would take Tab as text; posting it to the dialog lets it move the focus.
    if (virtualKey && vk == VK_TAB) {
        WinPostMsg(v.dialog, WM_CHAR, mp1, mp2);
        return 0;
    }
    if ((fs & KC_CHAR) && !virtualKey && v.viewMode) return ViewModeRefusal(), MRFROMLONG(TRUE);
    // VK_NEWLINE is the main Enter key and VK_ENTER the one on the keypad.
    if (virtualKey && (vk == VK_NEWLINE || vk == VK_ENTER)) {
        if (v.viewMode) return ViewModeRefusal(), MRFROMLONG(TRUE);
        // Line breaks are accepted only with the full limit of 65535; with a smaller one the key
        // beeps and is dropped.
        if (v.mleLimit != 65535) {
            BeepOption(100, 60);
            return MRFROMLONG(TRUE);
        }
    }
    // These keys change text without necessarily arriving as characters, so the KC_CHAR test above
    // does not cover them.
    if (virtualKey && v.viewMode && (vk == VK_BACKSPACE || vk == VK_SPACE || vk == VK_INSERT || vk == VK_DELETE))
        return ViewModeRefusal(), MRFROMLONG(TRUE);
    // The hex editor sees the key after the view-mode tests. Keys it does not take go on to the
    // MLE.
    if (v.hexView && HexEditKey(field, fs, mp2)) {
        PlaceHexCursor(field);
        return MRFROMLONG(TRUE);
    }
    return v.mleProc(field, WM_CHAR, mp1, mp2);
}

}  // namespace

MRESULT EXPENTRY ValueFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ViewerState& v = V();
    // Messages can arrive before WinSubclassWindow has returned and mleProc is stored; they get
    // the default handling.
    if (!v.mleProc) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
        case WM_BUTTON1DOWN:
        case WM_BUTTON1UP:
        case WM_BUTTON1DBLCLK:
        case MLM_SETREADONLY:
        case MLM_SETSEL: {
            // The MLE acts first, so that its cursor is already in the new place when the hex
            // cursor is derived from it.
            MRESULT r = v.mleProc(hwnd, msg, mp1, mp2);
            if (v.hexView && EditData() && msg != MLM_SETSEL) {
                HexCursorFromMLE(hwnd);
                PlaceHexCursor(hwnd);
            }
            return r;
        }
        case WM_CHAR: return OnFieldChar(hwnd, mp1, mp2);
        default: return v.mleProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace tw::ea

using namespace tw::ea;

extern "C" MRESULT EXPENTRY EAViewerDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: return OnInitDlg(dlg, mp2);
        case WM_COMMAND: return OnCommand(dlg, mp1, mp2);
        case WM_SYSCOMMAND:
            // Passed on as kScClose, not as a cancel, so the system menu closes the viewer even
            // during an edit.
            if (SHORT1FROMMP(mp1) == SC_CLOSE) return OnCommand(dlg, MPFROMSHORT(kScClose), mp2);
            return WinDefDlgProc(dlg, msg, mp1, mp2);
        // Posted, so the close runs as a message of its own after the current one has finished.
        case WM_CLOSE: WinPostMsg(dlg, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID); return 0;
        case WM_CONTROL: return OnControl(dlg, mp1);
        case WM_HELP: return HelpDlgDllHelp(dlg, msg, mp1, mp2);
        case WM_CHAR:
            if (KybdDialogs(dlg, SHORT1FROMMP(mp1), mp2)) return MRFROMLONG(TRUE);
            return WinDefDlgProc(dlg, msg, mp1, mp2);
        case kWmIconResult: return OnIconResult(dlg, mp1);
        case WM_DESTROY:
            // Destroyed without its close (the program ends): the path copy goes too.
            delete[] static_cast<char*>(WinQueryWindowPtr(dlg, QWL_USER));
            WinSetWindowPtr(dlg, QWL_USER, nullptr);
            return WinDefDlgProc(dlg, msg, mp1, mp2);
        default: return WinDefDlgProc(dlg, msg, mp1, mp2);
    }
}
