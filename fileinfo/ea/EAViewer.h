// The EA viewer's records, its working state (one viewer at a time: the
// dialog's module data, used only on the thread that runs the dialog) and
// the routines its parts share. Dialog 12000 lists the EAs of one path,
// shows the selected one by its type, and edits, adds, deletes and writes
// EAs; the Add EA dialog 12050 names new ones.
//
// Threads: everything here runs on the viewer's thread. The icon editor's
// thread (IconEditThread.cpp) never touches this state: it works on a
// copy of the icon's bytes and sends its result to the dialog, whose
// thread puts it into the EA.
#pragma once
#include "fileinfo/ea/EaValueWalk.h"
#include "fileinfo/ea/FeaSplice.h"
#include "os2/dosea.h"
#include "os2/pmwin.h"
#include <cstddef>
#include <string>

namespace tw::ea {

// Dialog items of the viewer (12000) and the Add EA dialog (12050).
constexpr ULONG kDlgEAViewer = 12000, kDlgAddEA = 12050;
constexpr USHORT kItemNoSelection = 12001, kItemEAList = 12012, kItemTypeList = 12026, kItemDataTypeList = 12028,
                 kItemDataView = 12030, kItemDataLength = 12022, kItemCritical = 12013, kItemValue = 12016,
                 kItemIconButton = 12018, kItemAdd = 12040, kItemDel = 12036, kItemEdit = 12038, kItemSave = 12032,
                 kItemClose = 2, kItemHelp = 12034, kItemCount = 12008, kItemEASize = 12006, kItemCodePage = 12004,
                 kItemCodePageLabel = 12005, kItemStatus = 12002, kItemTypeLabel = 12044, kItemDataTypeLabel = 12042;
constexpr USHORT kCmdCloseButton = 21002, kScClose = 0x8004;
// The viewer's own message: the icon editor's thread hands over new icon
// bytes (mp1: the IconResult); answered on the dialog's thread.
constexpr ULONG kWmIconResult = 0x1000 + 1240;

// One listed EA (its line's handle): three LONGs and a copy of the EA's
// FEA2 entry (name, NUL, value), allocated whole and replaced whole when
// the value changes.
struct EAItem {
    LONG elementView;  // a multi-value EA was switched back to element view
    LONG modified;     // changed and not yet written
    LONG unused;       // stays 0
    FEA2 fea;          // oNextEntryOffset 0 in the copy; szName, NUL and the value follow
};

// The value field's data block behind the MLE's window pointer 0, one
// allocation for the dialog's life: the bytes shown in hex and the hex
// cursor.
struct EAEditData {
    BYTE value[65536];       // the bytes shown and edited
    BYTE unused[4096];
    char* hexText;           // the dump shown (DosAllocMem), or null
    ULONG hexTextLength;
    ULONG dataLength;        // bytes in value
    ULONG cursorOffset;      // the byte under the hex cursor (may equal dataLength)
    ULONG reserved;
    ULONG cursorInText;      // 1: the cursor is in the character column
    ULONG secondDigit;       // 1: on the byte's second digit
};

// The viewer's working state (module data).
struct ViewerState {
    char eaPath[340] = {};       // the path whose EAs are listed
    PFEA2LIST eaList = nullptr;  // its EAs as GetFileEA gave them
    char pathCopy[260] = {};     // the create parameter as UpdateEAViewer last took it
    char lastPath[260] = {};     // the last path loaded, or whose opening failed
    EAItem* pFeaData = nullptr;  // the selected EA
    BYTE* pbGroup = nullptr;     // the Type list's group, or a single value itself
    BYTE* pbValue = nullptr;     // the element shown and edited
    USHORT groupLength = 0, valueLength = 0, mleLimit = 0, eaCount = 0, fileEASize = 0;
    SHORT binaryState = 0;       // 0 value, 1 "Binary EA value", 2 "Binary view of EA", 3 "... EA List"
    bool valueUpdated = false;   // set by the first Update; stays set
    bool viewMode = true, editMode = false, hexView = false, typeColumnsShown = true, mvWholeView = false,
         dialogReady = false, isDirectory = false, selectByUser = false, viewerClosing = false;
    HWND addDialogOpen = 0;      // the Add EA dialog while it shows
    HWND dialog = 0, valueField = 0, iconButton = 0;
    PFNWP mleProc = nullptr;     // the value field's own procedure
    SWP eaListPos{}, valueFieldPos{}, typeListPos{}, dataTypeListPos{};
    HPOINTER dialogIcon = 0, iconPointer = 0;
    char codePageText[8] = {};
    ShownRange shown;            // what the value field shows of the value, for Update
    ULONG serial = 0;            // counts the viewers opened, so a late icon result finds its own
    ULONG selection = 0;         // counts the selections, likewise
};

ViewerState& V();
EAEditData* EditData();  // the value field's block, or null

// The selected EA's value and its span (empty without one).
BYTE* ItemValue(EAItem* item);
const char* ItemName(const EAItem* item);
size_t ItemSize(const EAItem* item);  // the item's bytes, three LONGs and the FEA2 entry
size_t FeaEntrySize(const FEA2& fea); // 9 + cbName + cbValue
ValueSpan SelectedSpan();
EAItem* NewItem(BYTE fEA, const std::string& name, const BYTE* value, size_t cbValue);
void FreeItem(EAItem* item);
// The item of a line of the EA list, or null; the line's handle set.
EAItem* LineItem(HWND dlg, SHORT line);
void SetLineItem(HWND dlg, SHORT line, EAItem* item);
SHORT SelectedLine(HWND dlg, USHORT list);
// The handles of the type lists: an offset into the selected value, + 1.
BYTE* TypeHandle(HWND dlg, USHORT list, SHORT line);
void SetTypeHandle(HWND dlg, USHORT list, SHORT line, const BYTE* at);

// The viewer's routines (EAViewerFill.cpp, EAViewerLayout.cpp).
BOOL FillEAList(HWND dlg, PCSZ path);
void ShowSelectedEA(HWND dlg);
void ClearEAView(HWND dlg);
void WidenEAList(HWND dlg);
void NarrowEAList(HWND dlg);
void ShowValueField(HWND dlg, USHORT type);
void EnterEditMode(HWND dlg);
void LeaveEditMode(HWND dlg);
BOOL ReloadEAList(HWND dlg);
void FreeListItems(HWND dlg);
void ShowCorruptEA(HWND dlg);
void SetStatus(HWND dlg, const std::string& text);
void ButtonColors(HWND dlg, std::initializer_list<USHORT> ids);
void PlainColors(HWND button);
void ShowDataLength(HWND dlg, ULONG bytes);
// Beeps of the viewer: WinAlarm when the sound option is on, else DosBeep
// with the beep option.
void WarningSound(ULONG hz, ULONG ms);
void BeepOption(ULONG hz, ULONG ms);

// Value views (ValueViews.cpp, MultiValueView.cpp).
USHORT EAValueLength(const void* entry);
USHORT MVValueLength(const void* header);
USHORT MVEntryCount(const void* header);
USHORT ShowMultiValueEA(HWND dlg, const void* value);
void ShowSelectedMVGroup(HWND dlg);
USHORT FillMVElementList(HWND dlg, const void* group);
void ShowSelectedMVElement(HWND dlg);
// Shows bytes as a dump; `shown` says what of the value they are.
void ShowHexValue(HWND dlg, const void* data, USHORT length, ShownRange shown);
void ShowTextValue(HWND dlg, const void* data, USHORT length, BOOL fRaw);

// Hex editing (HexEdit.cpp).
char* FormatBinData(HWND field, const void* data, USHORT length);
BOOL HexEditKey(HWND field, USHORT fsKC, MPARAM mp2);
void RefreshHexByte(HWND field);
void HexCursorFromMLE(HWND field);
void PlaceHexCursor(HWND field);
MRESULT EXPENTRY ValueFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Changes and writes (EAWrites.cpp, UpdateFeaData.cpp).
BOOL DeleteSelectedEA(HWND dlg);
BOOL UpdateFeaData(HWND dlg, const void* data, USHORT length);
BOOL WriteEA(HWND dlg, PCSZ path, EAItem* item);
// Replaces the selected item by one with newValue, moving every pointer
// and handle into it (delta: where and by how much offsets behind a place
// move). False when no memory.
bool ReplaceSelectedItem(HWND dlg, const ValueBytes& newValue, size_t movedFrom, ptrdiff_t delta);

// Icons (IconView.cpp, IconEditThread.cpp).
HPOINTER ShowIconValue(HWND dlg, const void* iconData, USHORT length);
HPOINTER CreateIconPointer(HWND window, const void* iconData, USHORT size, USHORT width);
BOOL ImportIconFile(HWND dlg, PCSZ path);
// Starts the icon editor's thread on the shown icon entry; offerFile first
// offers the ".ico" file dialog.
void StartIconEdit(HWND dlg, bool offerFile);
MRESULT OnIconResult(HWND dlg, MPARAM mp1);

// Adding (AddEA.cpp, AddEADialog.cpp).
BOOL AddEA(HWND viewer);
BOOL EANameInList(HWND viewer, PCSZ name, BOOL fSkip);
USHORT CountWord(const void* data, USHORT word, USHORT bytes);
MRESULT EXPENTRY AddEADlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace tw::ea
