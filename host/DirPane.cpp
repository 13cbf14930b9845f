// A directory pane: its windows, their layout, the notifications of its
// containers and the messages the libraries post to its object window.
#include "host/DirPane.h"
#include "host/HostApp.h"
#include "host/HostIds.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/pmcontainer.h"
#include "os2/pmgpi.h"
#include <cstring>
#include <strings.h>

using namespace host;

namespace {

// The strip at the bottom of the pane; Layout places both containers above it, as window
// coordinates start at the lower left.
constexpr LONG kStatusHeight = 20;

// The pane whose DirWndData a message names, or null for a stranger's.
DirPane* PaneFromMessage(MPARAM mp1) {
    HostApp* app = TheApp();
    return app ? app->PaneOf(static_cast<const DirWndData*>(PVOIDFROMMP(mp1))) : nullptr;
}

// A text a message hands over: at most a path's length, never read past.
std::string PathFromMessage(MPARAM mp) {
    // The text is copied, so the handlers do not depend on the sender's buffer afterwards. Null
    // gives an empty string, which they treat as nothing to do.
    const char* text = static_cast<const char*>(PVOIDFROMMP(mp));
    return text ? std::string(text, strnlen(text, CCHMAXPATH - 1)) : std::string();
}

MRESULT OnGoToFolder(MPARAM mp1, MPARAM mp2) {
    DirPane* pane = PaneFromMessage(mp1);
    std::string target = PathFromMessage(mp2);
    if (!pane || target.empty()) return 0;
    std::string error;
    if (!pane->GoTo(target, &error)) pane->app().PostError(error);
    return 0;
}

MRESULT OnViewCurrent(MPARAM mp1) {
    if (DirPane* pane = PaneFromMessage(mp1)) {
        // Empty when no record has the cursor; the message then does nothing.
        std::string file = pane->CurrentFile();
        if (!file.empty()) pane->app().ViewFile(file);
    }
    return 0;
}

MRESULT OnRefreshRecord(MPARAM mp1) {
    if (DirPane* pane = PaneFromMessage(mp1))
        if (auto* rec = static_cast<FileRecord*>(pane->app().core.TwBlockPtr(pane->data.refFileRec))) pane->RefreshRecord(rec);
    return 0;
}

MRESULT OnViewOrEdit(MPARAM mp1, MPARAM mp2, bool edit) {
    // The file comes from mp2 alone, yet mp1 must still name a known pane, since that is the way
    // to the app.
    DirPane* pane = PaneFromMessage(mp1);
    std::string file = PathFromMessage(mp2);
    if (!pane || file.empty()) return 0;
    if (edit) pane->app().EditFile(file);
    else pane->app().ViewFile(file);
    return 0;
}

MRESULT OnTypeFieldUsed() {
    if (HostApp* app = TheApp()) app->core.LogOpsMsg("File information: the file type field was used.");
    return 0;
}

MRESULT EXPENTRY PaneObjectProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case kWmGoToFolder: return OnGoToFolder(mp1, mp2);
        case kWmViewCurrent: return OnViewCurrent(mp1);
        case kWmRefreshRecord: return OnRefreshRecord(mp1);
        case kWmViewFile: return OnViewOrEdit(mp1, mp2, false);
        case kWmEditFile: return OnViewOrEdit(mp1, mp2, true);
        case kWmTypeFieldUsed: return OnTypeFieldUsed();
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The parent is also the owner, so the container's WM_CONTROL notifications reach
// DirPane::WindowProc. The size of 10 by 10 holds until Layout runs. CCS_MINIRECORDCORE fixes the
// record header, which the casts from pRecord to TreeRecord and FileRecord rely on.
HWND MakeContainer(HWND parent, USHORT id, ULONG style) {
    return WinCreateWindow(parent, WC_CONTAINER, nullptr, WS_VISIBLE | CCS_MINIRECORDCORE | style, 0, 0, 10, 10, parent,
                           HWND_TOP, id, nullptr, nullptr);
}

}  // namespace

// Offset 4 because the first four bytes of the window's data hold the reference to DirWndData that
// Create stores. Gives null until Create has set the pointer, so WindowProc has to test it.
DirPane* DirPane::Of(HWND window) { return static_cast<DirPane*>(WinQueryWindowPtr(window, 4)); }

// For blocks that live as long as the pane: the references are collected in refs_ and released in
// Destroy. Those to file records go to fileRefs_ instead.
ULONG DirPane::Ref(const void* p) {
    ULONG r = app_->core.TwBlockRef(p);
    refs_.push_back(r);
    return r;
}

bool DirPane::Create(HostApp& app, HWND parent, USHORT id, ULONG number) {
    app_ = &app;
    static bool registered = false;
    if (!registered) {
        WinRegisterClass(WinQueryAnchorBlock(parent), "TarnwellPaneObject", PaneObjectProc, 0, 8);
        registered = true;
    }
    window = WinCreateWindow(parent, "TarnwellDir", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, parent, HWND_TOP, id,
                             nullptr, nullptr);
    if (!window) return false;
    // Set before the children exist, because their notifications find the pane through this
    // pointer.
    WinSetWindowPtr(window, 4, this);
    tree = MakeContainer(window, kIdTree, CCS_SINGLESEL);
    files = MakeContainer(window, kIdFiles, CCS_EXTENDSEL);
    status = WinCreateWindow(window, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 0, 0, 10, kStatusHeight,
                             window, HWND_TOP, kIdStatus, nullptr, nullptr);
    // Not a child of window, so Destroy has to destroy it separately.
    object = WinCreateWindow(HWND_OBJECT, "TarnwellPaneObject", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    if (!tree || !files || !status || !object) return false;
    CNRINFO info{};
    info.cb = sizeof info;
    info.flWindowAttr = CV_TREE | CV_TEXT | CA_TREELINE;
    info.cxTreeIndent = 14;
    // The mask names the two fields to take over; the zeros in the rest of info are ignored.
    WinSendMsg(tree, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR | CMA_CXTREEINDENT));
    SetUpColumns();

    data.hwndObject = object;
    data.hwndTree = tree;
    data.hwndDir = window;
    data.hwndFiles = files;
    data.hwndStatus = status;
    data.ulPane = number;
    data.fScrollTree = 1;
    // Drives count from 1 for A to 26 for Z, the same numbers that GoTo passes to RootOf.
    for (ULONG d = 1; d <= 26; ++d) {
        drives[d].ulDrive = d;
        data.arefDrives[d] = Ref(&drives[d]);
    }
    data.refSelList = Ref(&selection);
    // Stored after data has been filled in, so whoever reads the reference from the window finds
    // the handles and drive references set.
    WinSetWindowULong(window, 0, Ref(&data));
    FillDrives();
    return true;
}

// The object window goes before the references, so no further message can be handled there with
// references already released. Zeroing object and clearing refs_ keep a second call from
// destroying or releasing the same ones again.
void DirPane::Destroy() {
    ClearFiles();
    if (object) WinDestroyWindow(object);
    object = 0;
    for (ULONG r : refs_) app_->core.TwBlockUnref(r);
    refs_.clear();
}

// A pane of 1000 by 600 gives treeWidth 400: the tree is 398 wide, a gap of 2 follows, and the
// files take 600 from x 400. Both are 580 high, above the status strip.
void DirPane::Layout(LONG cx, LONG cy) {
    LONG treeWidth = cx * 2 / 5;
    WinSetWindowPos(tree, 0, 0, kStatusHeight, treeWidth - 2, cy - kStatusHeight, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(files, 0, treeWidth, kStatusHeight, cx - treeWidth, cy - kStatusHeight, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(status, 0, 2, 0, cx - 4, kStatusHeight, SWP_MOVE | SWP_SIZE);
}

MRESULT EXPENTRY DirPane::WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Null for the messages that arrive while WinCreateWindow is still running, hence the tests
    // below.
    DirPane* pane = Of(hwnd);
    switch (msg) {
        case WM_SIZE:
            if (pane) pane->Layout(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
            return 0;
        case WM_PAINT: {
            // WinBeginPaint and WinEndPaint also mark the area as painted; without them WM_PAINT
            // would keep coming. WS_CLIPCHILDREN keeps the fill off the children, so it shows in
            // the gaps between them.
            RECTL r;
            HPS hps = WinBeginPaint(hwnd, 0, &r);
            WinFillRect(hps, &r, CLR_PALEGRAY);
            WinEndPaint(hps);
            return 0;
        }
        case WM_CONTROL: return pane ? pane->OnControl(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2) : 0;
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT DirPane::OnControl(USHORT id, USHORT code, MPARAM mp2) {
    switch (code) {
        case CN_SETFOCUS:
            app_->SetActivePane(*this);
            app_->blocks.wnd->hwndFocus = id == kIdTree ? tree : files;
            return 0;
        case CN_EXPANDTREE:
            // A branch is read when it is opened.
            if (id == kIdTree) ReadBranch(static_cast<TreeRecord*>(PVOIDFROMMP(mp2)));
            return 0;
        case CN_EMPHASIS: {
            auto* note = static_cast<PNOTIFYRECORDEMPHASIS>(PVOIDFROMMP(mp2));
            if (!note || !note->pRecord) return 0;
            // The notification comes for emphasis lost as well as gained. The mask says what
            // changed and flRecordAttr what holds now, so both are tested to catch a record that
            // has just become selected.
            if (id == kIdTree && (note->fEmphasisMask & CRA_SELECTED) &&
                (note->pRecord->flRecordAttr & CRA_SELECTED)) {
                auto* rec = reinterpret_cast<TreeRecord*>(note->pRecord);
                // The comparison prevents a second listing: GoTo sets folder before it selects the
                // record, so the notification that this brings finds the two equal and stops here.
                if (!rec->fPlaceholder && folder != rec->szPath) {
                    folder = rec->szPath;
                    app_->SetActivePane(*this);
                    SelectInTree(rec);
                    ListFiles();
                }
            } else if (id == kIdFiles && (note->fEmphasisMask & CRA_CURSORED) &&
                       (note->pRecord->flRecordAttr & CRA_CURSORED)) {
                // The record under the cursor becomes the pane's current file, which
                // OnRefreshRecord later reaches through this reference. It is noted in fileRefs_
                // so that it can be released apart from the pane's own.
                data.refFileRec = app_->core.TwBlockRef(note->pRecord);
                fileRefs_.push_back(data.refFileRec);
                app_->SelectionChanged(reinterpret_cast<FileRecord*>(note->pRecord)->szName);
            }
            return 0;
        }
        case CN_ENTER: {
            auto* note = static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2));
            // pRecord is null when the user double-clicks the container's empty space.
            if (id == kIdFiles && note && note->pRecord)
                app_->ViewFile(reinterpret_cast<FileRecord*>(note->pRecord)->szName);
            return 0;
        }
        default: return 0;
    }
}

// Checks the path on disk first, then walks the tree to its record and lists that folder. Both
// failures return before folder or the selection changes.
bool DirPane::GoTo(const std::string& path, std::string* error) {
    std::string target = DriveForm(path);
    while (target.size() > 3 && target.back() == '\\') target.pop_back();
    FILESTATUS3 st{};
    if (target.size() < 3 || target[1] != ':' ||
        DosQueryPathInfo(target.c_str(), FIL_STANDARD, &st, sizeof st) != NO_ERROR || !(st.attrFile & FILE_DIRECTORY)) {
        *error = "Not a folder: " + path.substr(0, 200);
        return false;
    }
    // Clearing bit 0x20 makes an ASCII letter upper case: c (0x63) becomes C (0x43), which gives
    // drive 3.
    char letter = char(target[0] & ~0x20);
    TreeRecord* rec = RootOf(ULONG(letter - 'A' + 1));
    if (!rec) {
        *error = "No drive " + std::string(1, letter) + ": for " + path.substr(0, 200);
        return false;
    }
    // Down the tree one component at a time, reading each branch on the way.
    size_t at = 3;
    // For C:\OS2\DLL the first round takes characters 3 to 5, "OS2", and sets at to 7; the second
    // finds no backslash, takes "DLL" and sets at to 11, past the end. A bare root has length 3
    // and skips the loop.
    while (at < target.size()) {
        size_t end = target.find('\\', at);
        if (end == std::string::npos) end = target.size();
        // Must come before ChildNamed, which looks among the records of this branch.
        ReadBranch(rec);
        TreeRecord* child = ChildNamed(rec, target.substr(at, end - at));
        if (!child) break;  // a folder the listing leaves out (hidden): stop at its parent
        WinSendMsg(tree, CM_EXPANDTREE, MPFROMP(rec), MPVOID);
        rec = child;
        at = end + 1;
    }
    // Taken from the record reached, not from target, because the walk may have stopped at a
    // parent. It has to be set before the emphasis message below, or OnControl would list the
    // folder as well.
    folder = rec->szPath;
    WinSendMsg(tree, CM_SETRECORDEMPHASIS, MPFROMP(rec), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    SelectInTree(rec);
    ListFiles();
    return true;
}

void DirPane::Relist() { ListFiles(); }

void DirPane::SetFilter(const std::string& text) {
    filter = text;
    ListFiles();
}

bool DirPane::SelectFile(const std::string& name) {
    // Looked up before anything is cleared, so an unknown name leaves the selection as it was.
    FileRecord* rec = app_->core.GetRecord(files, name.c_str());
    if (!rec) return false;
    WinSendMsg(files, CM_SETRECORDEMPHASIS, MPVOID, MPFROM2SHORT(FALSE, CRA_SELECTED));  // only this one
    // The file container allows several selected records, so the old ones are cleared one by one;
    // otherwise rec would merely join them.
    for (FileRecord* sel = app_->core.GetSelectedRecords(&data); sel;
         sel = reinterpret_cast<FileRecord*>(sel->core.preccNextRecord))
        WinSendMsg(files, CM_SETRECORDEMPHASIS, MPFROMP(sel), MPFROM2SHORT(FALSE, CRA_SELECTED));
    WinSendMsg(files, CM_SETRECORDEMPHASIS, MPFROMP(rec), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    // Taken here as well as in OnControl, since no cursor notification comes when the cursor was
    // already on this record.
    data.refFileRec = app_->core.TwBlockRef(rec);
    fileRefs_.push_back(data.refFileRec);
    return true;
}

std::string DirPane::CurrentFile() {
    auto* rec = static_cast<FileRecord*>(
        PVOIDFROMMR(WinSendMsg(files, CM_QUERYRECORDEMPHASIS, MPFROMSHORT(CMA_FIRST), MPFROMSHORT(CRA_CURSORED))));
    // The query answers null when no record has the cursor and -1 on an error; both become an
    // empty name.
    if (!rec || rec == reinterpret_cast<FileRecord*>(-1)) return {};
    return rec->szName;
}
