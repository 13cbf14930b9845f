// Loading a path's EAs into the viewer: UpdateEAViewer (the file manager
// calls it at each selection), the fill of the EA list and its reload.
#include "fileinfo/ea/EAViewer.h"
#include "shared/EaLists.h"
#include "fileinfo/ea/EaWords.h"
#include "shared/ErrorBox.h"
#include "shared/Globals.h"
#include "shared/MsgBox.h"
#include "shared/PresColors.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/pmdlg.h"
#include "tarncore/tarncore.h"
#include <cstring>
#include <strings.h>

namespace tw::ea {
namespace {

// Upper bound on the lines FillEAList adds. The loop tests it before making an item, so the 101st
// entry of a list is neither allocated nor shown.
constexpr int kMaxListed = 100;

void SetTitle(HWND dlg, const std::string& text) { WinSetWindowText(dlg, text.c_str()); }

// The checks of a new path: a directory is always loaded, a file only when
// it is not the last one loaded and can be opened.
enum class PathCheck { Load, Same, Failed };
// Sets isDirectory as a side effect, whatever the result. When the path query fails, the code
// treats the path as a file and lets the open below decide.
PathCheck CheckPath(HWND dlg, const char* path) {
    ViewerState& v = V();
    FILESTATUS3 st{};
    if (DosQueryPathInfo(path, FIL_STANDARD, &st, sizeof st) == NO_ERROR && (st.attrFile & FILE_DIRECTORY)) {
        v.isDirectory = true;
        return PathCheck::Load;
    }
    v.isDirectory = false;
    // An empty lastPath matches nothing, so the first file always goes on to the open. The compare
    // ignores case: C:\A.TXT and c:\a.txt count as the same file.
    if (v.lastPath[0] && strcasecmp(v.lastPath, path) == 0) return PathCheck::Same;
    HFILE file = 0;
    ULONG action = 0;
    // The open is only a probe and the handle is closed at once. FAIL_IF_NEW keeps it from
    // creating a missing file, and DENYWRITE makes it fail while another process holds the file
    // open for writing.
    APIRET rc = DosOpen(path, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr);
    if (rc == NO_ERROR) {
        DosClose(file);
        return PathCheck::Load;
    }
    SetTitle(dlg, Format("Failed to open - %s", path));
    // Recording the failed path too means that selecting it again gives Same, without a second
    // open, and the title set above stays.
    CopyText(v.lastPath, path);
    return PathCheck::Failed;
}

void ColorLists(HWND dlg) {
    IniData* ini = Ini();
    if (!ini || !ini->fOwnColors) return;
    for (USHORT id : {kItemEAList, kItemValue, kItemTypeList, kItemDataTypeList}) {
        HWND h = WinWindowFromID(dlg, id);
        SetFgndBkgdColor(h, ini->rgbTextFore, ini->rgbTextBack);
        SetHiliteColor(h, ini->rgbHiliteFore, ini->rgbHiliteBack);
    }
    ButtonColors(dlg, {kItemAdd, kItemEdit, kItemDel, kItemSave});
}

// The callers run this when FillEAList returns FALSE. ClearEAView then disables Edit and Delete if
// pFeaData is null.
void NothingToShow(HWND dlg) {
    WidenEAList(dlg);
    WinSetDlgItemText(dlg, kItemCount, "0");
    SetStatus(dlg, "No extended attributes found.");
    ClearEAView(dlg);
}

// The code page of a ".CODEPAGE" value: its first data word, when the
// value holds one.
bool CodePageOf(const BYTE* value, USHORT cbValue, USHORT* cp) {
    // Type word at 0, length word at 2, first data word at 4: six bytes are the least that can be
    // read here. The size test comes first, so a 3-byte value is rejected before its length word
    // is touched.
    if (cbValue < 6 || Word(value + 2) < 2) return false;
    *cp = Word(value + 4);
    return true;
}

// The EA size from the list just loaded (the same list the find call
// measures), so that a load reads the file's EAs once.
ULONG ShowLoadedEASize(HWND dlg, const char* path) {
    const ViewerState& v = V();
    return ShowEASize(dlg, path, v.eaList ? v.eaList->cbList : 0);
}

}  // namespace

// The items hang on the list lines as handles, and the list box does not free them. This must
// therefore run before LM_DELETEALL, after which they could no longer be reached.
void FreeListItems(HWND dlg) {
    HWND list = WinWindowFromID(dlg, kItemEAList);
    SHORT lines = SHORT(SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
    for (SHORT i = 0; i < lines; ++i) {
        FreeItem(LineItem(dlg, i));
        SetLineItem(dlg, i, nullptr);
    }
    // pFeaData points at one of the items just freed, and pbGroup and pbValue point into an item's
    // value, so they are dropped together with the items.
    V().pFeaData = nullptr;
    V().pbGroup = V().pbValue = nullptr;
}

// Returns TRUE only if at least one line was inserted. The old path's data is offered for saving
// and released first, then the new list is read and one item is tied to each line.
BOOL FillEAList(HWND dlg, PCSZ path) {
    ViewerState& v = V();
    HWND list = WinWindowFromID(dlg, kItemEAList);
    if (!list || !v.dialog) return FALSE;
    // This has to come before anything is freed: pFeaData still belongs to the old list, and
    // eaPath still names the old path until CopyText replaces it below.
    if (v.pFeaData && v.valueUpdated && MsgBoxLines("", "Save changes?", "", 20, TRUE) == kTwMbidYes)
        WriteEA(dlg, v.eaPath, v.pFeaData);
    FreeListItems(dlg);
    v.codePageText[0] = 0;
    // Painting stays off while the list is rebuilt. Each return from here on must turn it on
    // again, or the list would stay frozen.
    WinEnableWindowUpdate(list, FALSE);
    for (USHORT id : {kItemEAList, kItemTypeList, kItemDataTypeList}) WinSendDlgItemMsg(dlg, id, LM_DELETEALL, MPVOID, MPVOID);
    FreeFileEA(v.eaList);
    // Cleared at once, so that an early return leaves no dangling pointer and ShowLoadedEASize
    // counts 0 bytes.
    v.eaList = nullptr;
    CopyText(v.eaPath, path);
    FILESTATUS3 st{};
    if (APIRET rc = DosQueryPathInfo(path, FIL_STANDARD, &st, sizeof st)) {
        WinEnableWindowUpdate(list, TRUE);
        ShowErrorBox("Tarnwell/2", "DosQueryPathInfo error", GetOS2Error(rc), MB_ICONEXCLAMATION);
        return FALSE;
    }
    v.eaList = GetFileEA(path);
    if (!v.eaList) {
        v.pFeaData = nullptr;
        WinEnableWindowUpdate(list, TRUE);
        return FALSE;
    }
    v.eaCount = 0;
    for (const FeaEntry& e : WalkFeaList(v.eaList)) {
        if (v.eaCount >= kMaxListed || e.name.empty()) break;
        EAItem* item = NewItem(e.fEA, e.name, e.value, e.cbValue);
        if (!item) {
            WinEnableWindowUpdate(list, TRUE);
            MsgBoxLines("", "Memory allocation error!", "Fill EA List", 39, TRUE);
            return FALSE;
        }
        USHORT cp = 0;
        // The text is kept in codePageText as well, because ShowSelectedEA blanks the code page
        // field whenever that text is empty. A data word of 850 gives "850".
        if (e.name == ".CODEPAGE" && CodePageOf(e.value, e.cbValue, &cp)) {
            CopyText(v.codePageText, Format("%u", unsigned(cp)).c_str());
            WinSetDlgItemText(dlg, kItemCodePage, v.codePageText);
            WinEnableControl(dlg, kItemCodePageLabel, TRUE);
        }
        // The list box sorts by name, so the new line can land anywhere. The returned index is the
        // one the item must be attached to.
        SHORT line = SHORT(SHORT1FROMMR(
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(e.name.c_str()))));
        // A negative index is a list box error. No line owns the item then, so it is freed here,
        // and eaCount stays equal to the lines really inserted.
        if (line < 0) {
            FreeItem(item);
            continue;
        }
        SetLineItem(dlg, line, item);
        ++v.eaCount;
    }
    WinEnableWindowUpdate(list, TRUE);
    if (v.eaCount == 0) return FALSE;
    WinSetDlgItemText(dlg, kItemCount, Format("%d", int(v.eaCount)).c_str());
    v.pFeaData = LineItem(dlg, 0);
    if (v.dialogReady) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    return TRUE;
}

BOOL ReloadEAList(HWND dlg) {
    ViewerState& v = V();
    const char* path = static_cast<const char*>(WinQueryWindowPtr(dlg, QWL_USER));
    if (!path || !*path) return FALSE;
    // Works on its own copy of the path from here on, independent of the window's buffer.
    std::string copy = path;
    // Read before the refill, since LM_DELETEALL removes the selection along with the lines.
    SHORT line = SelectedLine(dlg, kItemEAList);
    switch (CheckPath(dlg, copy.c_str())) {
        case PathCheck::Same: return FALSE;
        case PathCheck::Failed: return TRUE;
        case PathCheck::Load: break;
    }
    v.mvWholeView = false;
    if (v.pFeaData) v.pFeaData->modified = 0;
    if (!FillEAList(dlg, copy.c_str())) NothingToShow(dlg);
    // fileEASize has 16 bits, so the size is capped instead of wrapped: 70000 is stored as 65535,
    // not as 4464.
    v.fileEASize = USHORT(std::min<ULONG>(ShowLoadedEASize(dlg, copy.c_str()), 0xFFFF));
    if (EAItem* item = LineItem(dlg, line)) {
        v.pFeaData = item;
        item->modified = 0;
    }
    CopyText(v.lastPath, copy.c_str());
    return TRUE;
}

}  // namespace tw::ea

using namespace tw::ea;

extern "C" void APIENTRY UpdateEAViewer(PCSZ pszPath, HWND hwndDlg) {
    ViewerState& v = V();
    // Ignores selections while the add dialog is open or the viewer is closing, and calls meant
    // for a window other than the current viewer.
    if (v.addDialogOpen || v.viewerClosing || !hwndDlg || hwndDlg != v.dialog) return;
    if (!pszPath || !*pszPath) {
        WinSetWindowText(hwndDlg, "Invalid pathname - ");
        return;
    }
    // Cuts the path to CCHMAXPATH - 1 characters, and strnlen never reads further than that into
    // the caller's string.
    std::string path(pszPath, strnlen(pszPath, CCHMAXPATH - 1));
    // Same needs no work, and for Failed CheckPath has already put the message in the title.
    if (CheckPath(hwndDlg, path.c_str()) != PathCheck::Load) return;
    IniData* ini = tw::Ini();
    // With the setting on, the viewer stays with the path it has. The lastPath[0] test still lets
    // the very first path in, and a directory equal to lastPath passes and is loaded again.
    if (ini && ini->ulEASelection && v.lastPath[0] && strcasecmp(v.lastPath, path.c_str()) != 0) {
        SetStatus(hwndDlg, "Uncheck 'Disable file selection' to view other file objects.");
        return;
    }
    // Enabled before the fill, so that ClearEAView can disable Edit and Delete again for a path
    // without EAs. In the reverse order they would end up enabled with nothing selected.
    for (USHORT id : {kItemEdit, kItemDel, kItemAdd}) WinEnableControl(hwndDlg, id, TRUE);
    ColorLists(hwndDlg);
    v.mvWholeView = false;
    WinSetWindowText(hwndDlg, tw::Format("EA View - %s", path.c_str()).c_str());
    tw::CopyText(v.pathCopy, path.c_str());
    if (!FillEAList(hwndDlg, path.c_str())) NothingToShow(hwndDlg);
    v.fileEASize = USHORT(std::min<ULONG>(ShowLoadedEASize(hwndDlg, path.c_str()), 0xFFFF));
    // Stored once the load is done; the next CheckPath compares against it and skips the same
    // file.
    tw::CopyText(v.lastPath, path.c_str());
}
