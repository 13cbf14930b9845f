// FileInfoDlg: the file information dialog 27000 (modeless, one at a
// time): its start, notifications and the Set button's states, its
// buttons and keys, and closing.
#include "shared/DialogPlacement.h"
#include "fileinfo/info/FileInfo.h"
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "shared/PresColors.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/pmdlg.h"
#include <cstring>
#include <new>

// Runs the file information dialog from loading to closing, with its working state in the single
// InfoState behind S(). OnInitDlg copies the path and fills the fields; OnControl turns
// notifications into change flags, and UpdateSetButton turns those into the Set button's text and
// saveMode, which OnCommand reads to choose between logging and saving. Changes made while
// fillingInfo is set come from filling the fields and do not count as edits. Every way of closing
// ends in Close, which must stop a running count before it releases the event and the path.
extern "C" MRESULT APIENTRY HelpDlgDllHelp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
extern "C" void APIENTRY DisplayHelpPanel(USHORT idPanel);

namespace tw::info {

InfoState& S() {
    static InfoState state;  // the dialog's thread, but countRunning and generation
    return state;
}

// Doubles as the test whether a path exists. A null or empty path gives false without asking the
// system and leaves st as it was.
bool QueryAttributes(const char* path, FILESTATUS3* st) {
    return path && *path && DosQueryPathInfo(path, FIL_STANDARD, st, sizeof *st) == NO_ERROR;
}

// The cap includes the closing zero, so the default of 261 reads up to 260 characters. The string
// is then cut at the first zero, so that its size matches the text.
std::string ItemText(HWND dlg, USHORT id, LONG cap) {
    std::string text(size_t(cap), '\0');
    WinQueryDlgItemText(dlg, id, cap, text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

namespace {

// While this holds, the Set button stays disabled until something has changed, because "Save Info"
// is not offered then.
bool FromEditor() {
    TWData* tw = Tw();
    return tw && tw->FileInfoLink;
}

// The initializers follow the field order of SWPREC, with cy before cx and y before x; swapping
// them would exchange the coordinates without an error. It has to run while the window still
// exists.
void SavePosition(HWND dlg) {
    IniData* ini = Ini();
    if (!ini) return;
    SWP swp{};
    WinQueryWindowPos(dlg, &swp);
    SWPREC rec{swp.fl, swp.cy, swp.cx, swp.y, swp.x, swp.hwndInsertBehind, swp.hwnd, 0, 0};
    std::memcpy(reinterpret_cast<char*>(ini) + offsetof(IniData, swpFileInfo), &rec, sizeof rec);
}

// Without the user's own colours the controls keep what they have. Fields get the text and
// highlight colours, buttons the button colours.
void ColorButtons(HWND dlg) {
    IniData* ini = Ini();
    if (!ini || !ini->fOwnColors) return;
    for (USHORT id : {kItemPath, kItemTitle, kItemSubject, kItemType}) {
        SetFgndBkgdColor(WinWindowFromID(dlg, id), ini->rgbTextFore, ini->rgbTextBack);
        SetHiliteColor(WinWindowFromID(dlg, id), ini->rgbHiliteFore, ini->rgbHiliteBack);
    }
    for (USHORT id : {kItemProperties, kItemEdit, kItemView, kItemEAs, kItemSet})
        SetFgndBkgdColor(WinWindowFromID(dlg, id), ini->rgbButtonFore, ini->rgbButtonBack);
}

// mp2 carries the path given when the dialog was loaded. If a button or the path is missing, the
// dialog destroys itself before its handle is entered anywhere.
MRESULT OnInitDlg(HWND dlg, MPARAM mp1, MPARAM mp2) {
    InfoState& s = S();
    s.stopButton = WinWindowFromID(dlg, kItemStop);
    s.setButton = WinWindowFromID(dlg, kItemSet);
    const char* path = static_cast<const char*>(PVOIDFROMMP(mp2));
    if (!s.stopButton || !s.setButton || !path) {
        WinDestroyWindow(dlg);
        return MRFROMLONG(FALSE);
    }
    s.dialog = dlg;
    // Stays false until the end of this function, so that a notification from the subfolder box
    // cannot start a refresh of a half-built dialog.
    s.initDone = false;
    s.holdInfo = false;
    WndData* wnd = Wnd();
    if (wnd) wnd->hwndFileInfo = dlg;
    CreateCloseBtn(dlg);
    SWPREC saved{};
    if (IniData* ini = Ini()) std::memcpy(&saved, reinterpret_cast<char*>(ini) + offsetof(IniData, swpFileInfo), sizeof saved);
    // An x of 0 counts as no saved position and centres the dialog on its owner. Only the place is
    // restored, not the size.
    if (saved.x != 0) WinSetWindowPos(dlg, 0, saved.x, saved.y, 0, 0, SWP_MOVE);
    else CenterDialog(WinQueryWindow(dlg, QW_OWNER), dlg, 0, 0);
    WinSendDlgItemMsg(dlg, kItemPath, EM_SETTEXTLIMIT, MPFROMSHORT(256), MPVOID);
    WinSendDlgItemMsg(dlg, kItemTitle, EM_SETTEXTLIMIT, MPFROMSHORT(256), MPVOID);
    WinSendDlgItemMsg(dlg, kItemSubject, EM_SETTEXTLIMIT, MPFROMSHORT(40), MPVOID);
    WinSendDlgItemMsg(dlg, kItemType, EM_SETTEXTLIMIT, MPFROMSHORT(640), MPVOID);
    s.editedAttributes = 0;
    s.titleChanged = s.subjectChanged = s.attributesChanged = s.saveMode = false;
    ColorButtons(dlg);
    if (IniData* ini = Ini(); ini && ini->szDlgFont[0]) {
        std::string font = FieldText(ini->szDlgFont);
        WinSetPresParam(dlg, PP_FONTNAMESIZE, ULONG(font.size() + 1), font.data());
    }
    WinSetWindowText(s.stopButton, "~Close");
    (void)WinCheckButton(dlg, kItemSubdirs, 1);
    (void)WinCheckButton(dlg, kItemHold, 0);
    AppData* app = App();
    ULONG posts = 0;
    // An event semaphore stays posted until it is reset. Without this, the wait in OnChar could
    // return at once on an old post.
    if (app && app->hevWait) DosResetEventSem(app->hevWait, &posts);
    // The dialog owns this copy until Close frees it. If the allocation fails the dialog still
    // opens, without data, and the null makes OnControl, PostToPane and the EA button do nothing
    // of their own.
    s.infoPath = new (std::nothrow) char[260]();
    if (s.infoPath) {
        CopyText(s.infoPath, 260, path);
        WinSetWindowPtr(dlg, QWL_USER, s.infoPath);
        FILESTATUS3 st{};
        if (QueryAttributes(s.infoPath, &st)) {
            // These four bits are what the check boxes stand for. OnControl flips them on clicks,
            // and UpdateSetButton compares them with the file's real attributes.
            s.editedAttributes = st.attrFile & (FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
            WinSetDlgItemText(dlg, kItemPath, s.infoPath);
            WinEnableControl(dlg, kItemSubdirs, (st.attrFile & FILE_DIRECTORY) != 0);
            s.countScaled = TRUE;
            UpdateFileInfo(dlg, s.infoPath);
        }
    }
    SizeQuery* size = G().size.load();
    // Private, initially not posted, and created only if there is none yet; Close closes it and
    // clears the handle for the next dialog.
    if (size && !size->hevDone) DosCreateEventSem(nullptr, &size->hevDone, 0, FALSE);
    s.icon = RemoveMenuItems(dlg);
    if (FromEditor()) {
        WinEnableWindow(s.setButton, FALSE);
        WinSetWindowText(s.setButton, "Save Changes");
    } else {
        WinSetWindowText(s.setButton, "Save Info");
    }
    WinSendMsg(s.stopButton, BM_SETDEFAULT, MPFROMSHORT(TRUE), MPVOID);
    if (app && app->hevWait) DosResetEventSem(app->hevWait, &posts);
    // Setting the path text raised this flag through EN_CHANGE. It must be down again before the
    // user types, or edits of title and subject would be ignored.
    s.fillingInfo = false;
    s.initDone = true;
    return WinDefDlgProc(dlg, WM_INITDLG, mp1, mp2);
}

// The order matters: the count must end before its event goes, the position is read while the
// window exists, and the path is freed only after the window is destroyed, as messages during
// destruction can still reach OnControl.
void Close(HWND dlg) {
    InfoState& s = S();
    if (s.countRunning) StopCount();
    WndData* wnd = Wnd();
    // Sent, so that the EA viewer has handled the close before its owner, this dialog, is
    // destroyed.
    if (wnd && wnd->hwndEAViewer) WinSendMsg(wnd->hwndEAViewer, WM_CLOSE, MPVOID, MPVOID);
    SavePosition(dlg);
    SizeQuery* size = G().size.load();
    if (size && size->hevDone) {
        DosCloseEventSem(size->hevDone);
        size->hevDone = 0;
    }
    WinShowWindow(dlg, FALSE);
    if (s.icon) WinDestroyPointer(s.icon);
    s.icon = 0;
    // A leftover 1 would make OnCommand take the first press of the Stop button for a close
    // instead of stopping the next count.
    if (size) size->fAbort = 0;
    ++s.generation;  // a count still ending leaves the closed dialog alone
    // Cleared before the buffer is deleted, so that the window no longer leads to it.
    WinSetWindowPtr(dlg, QWL_USER, nullptr);
    WinDestroyWindow(dlg);
    if (wnd && wnd->hwndFileInfo == dlg) wnd->hwndFileInfo = 0;
    delete[] s.infoPath;
    s.infoPath = nullptr;
    s.dialog = 0;
    if (TWData* tw = Tw()) {
        for (HWND& slot : tw->hwndFileInfo)
            if (slot == dlg) slot = 0;
    }
}

// Sets the Set button from what has changed. st holds the attributes as they are on disk, the
// yardstick for the check boxes.
void UpdateSetButton(HWND dlg, const FILESTATUS3& st) {
    InfoState& s = S();
    bool anything = s.attributesChanged || s.titleChanged || s.subjectChanged;
    bool file = !(st.attrFile & FILE_DIRECTORY);
    // While fields are being filled and nothing is edited, only Edit and View are adjusted: on for
    // a file when the main frame is active, off when a foreign window is. With this dialog active
    // they stay as they are.
    if (s.fillingInfo && !anything) {
        WndData* wnd = Wnd();
        HWND active = WinQueryActiveWindow(HWND_DESKTOP);
        if (wnd && active == wnd->hwndFrame) {
            WinEnableControl(dlg, kItemEdit, file);
            WinEnableControl(dlg, kItemView, file);
        } else if (active != dlg) {
            WinEnableControl(dlg, kItemEdit, FALSE);
            WinEnableControl(dlg, kItemView, FALSE);
        }
        return;
    }
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    // Only a change made while the focus is inside the dialog may alter the button.
    if (focus && WinIsChild(focus, dlg)) {
        ULONG now = st.attrFile & (FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
        // With archived alone on disk, now is 0x20. A click on read-only makes editedAttributes
        // 0x21, a change; a second click brings back 0x20, and the change is gone without any
        // reset.
        s.attributesChanged = now != s.editedAttributes;
        WinEnableWindow(s.setButton, TRUE);
        HWND def = s.stopButton;
        if (s.titleChanged || s.subjectChanged || s.attributesChanged) {
            s.saveMode = true;
            def = s.setButton;
            WinSetWindowText(s.setButton, "Save Change");
        } else if (FromEditor()) {
            WinEnableWindow(s.setButton, FALSE);
            return;
        } else {
            s.saveMode = false;
            WinSetWindowText(s.setButton, "Save Info");
        }
        WinSendMsg(s.setButton, BM_SETDEFAULT, MPFROMSHORT(def == s.setButton), MPVOID);
        WinSendMsg(s.stopButton, BM_SETDEFAULT, MPFROMSHORT(def == s.stopButton), MPVOID);
        // The dialog keeps its default button in this window word, apart from how the buttons
        // look, so both have to name the same button for Enter to match the display.
        WinSetWindowULong(dlg, QWL_DEFBUTTON, def);
    }
}

// Attributes are read anew for each notification. If that fails, as it does during start-up while
// infoPath is still null, the default procedure takes over.
MRESULT OnControl(HWND dlg, MPARAM mp1, MPARAM mp2) {
    InfoState& s = S();
    USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
    FILESTATUS3 st{};
    if (!QueryAttributes(s.infoPath, &st)) return WinDefDlgProc(dlg, WM_CONTROL, mp1, mp2);
    s.holdInfo = WinQueryButtonCheckstate(dlg, kItemHold) != 0;
    bool directory = (st.attrFile & FILE_DIRECTORY) != 0;
    WinEnableControl(dlg, kItemSubdirs, directory);
    switch (id) {
        case kItemSubdirs:
            if (s.holdInfo || code != BN_CLICKED) return 0;
            if (directory && s.initDone) {
                // The running count is stopped before the new one is asked for. The path is handed
                // on as a copy, so the argument does not point into the dialog's own buffer.
                StopCount();
                std::string path = s.infoPath;
                UpdateFileInfo(dlg, path.c_str());
            }
            return 0;
        case kItemPath:
            // A new path starts a new set of information: pending edits are dropped, and the title
            // and subject changes that follow are taken as filling.
            if (code == EN_CHANGE) {
                s.fillingInfo = true;
                s.titleChanged = s.subjectChanged = s.attributesChanged = false;
                s.editedAttributes = st.attrFile & (FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED);
            }
            break;
        case kItemHold: s.holdInfo = WinQueryButtonCheckstate(dlg, kItemHold) != 0; break;
        case kItemTitle:
        case kItemSubject:
            if (code == EN_CHANGE && !s.fillingInfo) (id == kItemTitle ? s.titleChanged : s.subjectChanged) = true;
            break;
        case kItemType:
            if (DirWndData* dwd = ActiveDir(); dwd && !s.fillingInfo && WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(dlg, id))
                WinPostMsg(dwd->hwndObject, kWmTypeFieldUsed, MPFROMHWND(s.stopButton), MPVOID);
            return 0;
        case kItemReadOnly:
        case kItemHidden:
        case kItemSystem:
        case kItemArchived:
            if (code == BN_CLICKED) {
                ULONG bit = id == kItemReadOnly ? FILE_READONLY : id == kItemHidden ? FILE_HIDDEN
                          : id == kItemSystem  ? FILE_SYSTEM : FILE_ARCHIVED;
                // A flip is enough because the box changes with every click, so bit and box stay
                // in step. Nothing is written to the file here.
                s.editedAttributes ^= bit;
            }
            break;
        case kItemDirectory:
            if (!s.holdInfo && code == BN_CLICKED) {
                std::string path = s.infoPath;
                UpdateFileInfo(dlg, path.c_str());  // the box shows the truth again
            }
            return 0;
        default: break;
    }
    UpdateSetButton(dlg, st);
    return 0;
}

// Does nothing without a directory window or a path.
void PostToPane(ULONG msg) {
    InfoState& s = S();
    DirWndData* dwd = ActiveDir();
    if (!dwd || !s.infoPath) return;
    // Sent, not posted: the path is the dialog's own and goes with it.
    WinSendMsg(dwd->hwndObject, msg, MPFROMP(dwd), MPFROMP(s.infoPath));
}

// Where the desktop offers no properties window, the file manager's own
// view of the object: its folder in the directory window with the file
// selected, or the folder itself. Sent: the text lives only here.
void ShowInPane(const char* path) {
    FILESTATUS3 st{};
    if (!QueryAttributes(path, &st)) return;
    WndData* wnd = Wnd();
    DirWndData* dwd = ActiveDir();
    if (st.attrFile & FILE_DIRECTORY) {
        if (dwd && dwd->hwndObject) WinSendMsg(dwd->hwndObject, kWmGoToFolder, MPFROMP(dwd), MPFROMP(const_cast<char*>(path)));
    } else if (wnd && wnd->hwndObject) {
        WinSendMsg(wnd->hwndObject, kWmShowFile, MPFROMP(const_cast<char*>(path)), MPVOID);
    }
}

// A folder typed into the path becomes the directory window's selected
// folder: its tree record when the tree holds it (selected and scrolled
// into view), else the window goes to the folder, reading the branches on
// the way. Sent: the text lives only here.
void ShowInTree(DirWndData* dwd, const std::string& folder) {
    TreeRecord* rec = dwd->hwndTree ? SearchTree(dwd->hwndTree, folder.c_str()) : nullptr;
    DriveInfo* drive = DriveOf(folder.c_str());
    // Both are needed to select in the tree; if either is missing, the window is sent to the
    // folder instead.
    if (rec && drive) {
        dwd->refTreeRec = TwBlockRef(rec);
        SelectTreeRecord(dwd, drive, rec);
        if (WinSendMsg(dwd->hwndTree, CM_SETRECORDEMPHASIS, MPFROMP(rec), MPFROM2SHORT(TRUE, CRA_SELECTED)))
            ScrollTreeBranch(dwd, drive, rec, TRUE);
        return;
    }
    if (dwd->hwndObject) WinSendMsg(dwd->hwndObject, kWmGoToFolder, MPFROMP(dwd), MPFROMP(folder.c_str()));
}

MRESULT OnCommand(HWND dlg, MPARAM mp1, MPARAM mp2) {
    InfoState& s = S();
    SizeQuery* size = G().size.load();
    switch (SHORT1FROMMP(mp1)) {
        case kItemSet:
            // saveMode was set by UpdateSetButton. Either way the button returns to "Save Info"
            // afterwards.
            if (!s.saveMode) SaveFileInfoQuery(dlg);
            else SaveFileInfoChange(dlg);
            s.saveMode = false;
            WinSetWindowText(s.setButton, "Save Info");
            return 0;
        case kItemEAs:
            if (s.infoPath) {
                WndData* wnd = Wnd();
                // A stored handle may outlive its window, hence WinIsWindow. A living viewer is
                // given the new path and brought to the front instead of opening a second one.
                if (wnd && wnd->hwndEAViewer && WinIsWindow(0, wnd->hwndEAViewer)) {
                    UpdateEAViewer(s.infoPath, wnd->hwndEAViewer);
                    WinSetWindowPos(wnd->hwndEAViewer, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
                } else {
                    HWND viewer = WinLoadDlg(HWND_DESKTOP, dlg, EAViewerDlgProc, G().hmod.load(), 12000, s.infoPath);
                    // A dialog can destroy itself while starting, as this one does without a path,
                    // so the handle is kept only if the window still exists.
                    if (wnd && viewer && WinIsWindow(0, viewer)) wnd->hwndEAViewer = viewer;
                }
            }
            return 0;
        case kItemProperties: {
            HOBJECT object = s.infoPath ? WinQueryObject(s.infoPath) : 0;
            if (object) {
                // The focus leaves this dialog before the settings open. If they do not, it goes
                // back to the button, and the file manager's own view is used together with
                // warning 8502.
                WinSetFocus(HWND_DESKTOP, HWND_DESKTOP);
                if (WinSetObjectData(object, "OPEN=SETTINGS")) return 0;
                WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, kItemProperties));
            }
            if (s.infoPath) ShowInPane(s.infoPath);
            PostWarnMsg(8502, TRUE);
            return 0;
        }
        case kItemEdit: PostToPane(kWmEditFile); return 0;
        case kItemView: PostToPane(kWmViewFile); return 0;
        case kItemHelp: DisplayHelpPanel(kItemHelp); return 0;
        case kItemStop:
            // The first press during a count only asks it to stop. A second press finds fAbort
            // already set and falls through to Close, which waits for the count.
            if (size && !size->fAbort && s.countRunning) {
                size->fAbort = 1;  // the count ends and turns the button into "~Close"
                return 0;
            }
            Close(dlg);
            return 0;
        case DID_CANCEL:
        case kCmdCloseButton:
        case kScClose: Close(dlg); return 0;
        default: return WinDefDlgProc(dlg, WM_COMMAND, mp1, mp2);
    }
}

MRESULT OnChar(HWND dlg, MPARAM mp1, MPARAM mp2) {
    InfoState& s = S();
    USHORT fs = SHORT1FROMMP(mp1);
    // TRUE marks the key as handled. Releases are swallowed, and so is every key that arrives here
    // while the Hold box is checked.
    if (fs & KC_KEYUP) return MRFROMLONG(TRUE);
    if (s.holdInfo) return MRFROMLONG(TRUE);
    USHORT vk = SHORT2FROMMP(mp2);
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    // The main Enter key is VK_NEWLINE, the one on the number pad VK_ENTER.
    if ((fs & KC_VIRTUALKEY) && (vk == VK_NEWLINE || vk == VK_ENTER)) {
        if (focus == WinWindowFromID(dlg, kItemPath)) {
            std::string typed = ItemText(dlg, kItemPath);
            FILESTATUS3 st{};
            // A path that cannot be read only sounds the alarm; the typed text stays for
            // correction and the shown information is kept.
            if (!QueryAttributes(typed.c_str(), &st)) {
                WinAlarm(HWND_DESKTOP, WA_WARNING);
                return MRFROMLONG(TRUE);
            }
            if ((st.attrFile & FILE_DIRECTORY) && ActiveDir()) {
                ShowInTree(ActiveDir(), typed);
                StopCount();
            }
            AppData* app = App();
            // Gives the directory window up to 100 ms; after a timeout the update goes ahead all
            // the same.
            if (app && app->hevWait) DosWaitEventSem(app->hevWait, 100);
            UpdateFileInfo(dlg, typed.c_str());
            return MRFROMLONG(TRUE);
        }
        // Enter in these fields works like pressing the Set button, so saveMode again decides what
        // is saved.
        if (focus == WinWindowFromID(dlg, kItemTitle) || focus == WinWindowFromID(dlg, kItemSubject)) {
            WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(kItemSet), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            return MRFROMLONG(TRUE);
        }
    }
    if ((fs & KC_VIRTUALKEY) && KybdDialogs(dlg, fs, mp2)) return MRFROMLONG(TRUE);
    return WinDefDlgProc(dlg, WM_CHAR, mp1, mp2);
}

}  // namespace
}  // namespace tw::info

using namespace tw::info;

// Closing by system menu, WM_CLOSE or button meets in OnCommand. WM_CLOSE is turned into a posted
// SC_CLOSE, so the window is not destroyed while the sender of WM_CLOSE is still inside its call.
extern "C" MRESULT EXPENTRY FileInfoDlg(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: return OnInitDlg(dlg, mp1, mp2);
        case WM_CONTROL: return OnControl(dlg, mp1, mp2);
        case WM_COMMAND: return OnCommand(dlg, mp1, mp2);
        case WM_SYSCOMMAND:
            if (SHORT1FROMMP(mp1) == SC_CLOSE) return OnCommand(dlg, MPFROMSHORT(kScClose), mp2);
            return WinDefDlgProc(dlg, msg, mp1, mp2);
        case WM_CLOSE: WinPostMsg(dlg, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPVOID); return 0;
        case WM_CHAR: return OnChar(dlg, mp1, mp2);
        case WM_HELP:
            if (SHORT1FROMMP(mp1) == kItemHelp) {
                DisplayHelpPanel(kItemHelp);
                return 0;
            }
            return HelpDlgDllHelp(dlg, msg, mp1, mp2);
        default: return WinDefDlgProc(dlg, msg, mp1, mp2);
    }
}
