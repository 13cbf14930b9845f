// Save: every page of the settings notebook into the settings record, and
// what takes effect at once in the notebook's main window.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include "editor/dialogs/DialogLook.h"
#include "editor/dialogs/DialogTargets.h"
#include "editor/engine/EditBuffer.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EditorFonts.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/EngineBridge.h"
#include "editor/windows/Painting.h"
#include "editor/windows/PaintSettings.h"
#include "editor/windows/PresParams.h"
#include "editor/dialogs/SettingsRules.h"
#include "editor/dialogs/SettingsState.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/windows/WindowPlacement.h"
#include "os2/doscalls.h"
#include "os2/pmdlg.h"
#include "editor/records/EditWindow.h"
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"
#include "editor/records/TextView.h"
#include "editor/engine/save/Autosave.h"

using quillpad::Editor;
using quillpad::Ini;
using quillpad::Settings;
using R = quillpad::SettingsRecord;

namespace {

// Reads the controls of the five settings pages into the settings record, then carries the result
// to the engine and to the main window the notebook works for. SaveSettings runs the steps in a
// fixed order: the page readers come first, because later steps read fields that earlier ones have
// stored, then the engine, then the windows. The steps share the settings record, the Ini data and
// the notebook state. A numeric control that gives no value leaves the setting in use as it is.
// The step for the default extension can stop the save before the windows are touched.
constexpr LONG kToolbarHeight = 37;

// The check state can be more than 0 and 1 for a three-state button; anything but 0 counts as
// checked.
bool Checked(HWND page, USHORT id) { return WinQueryButtonCheckstate(page, id) != 0; }

// The size 0 in the second parameter asks the spin button for its value as a LONG instead of as
// text. When the query fails, `current` comes back, so the caller's setting survives.
LONG SpinValue(HWND page, USHORT id, LONG current) {
    LONG v = current;
    if (!WinSendDlgItemMsg(page, id, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE))) return current;
    return v;
}

// Parses the text of the field instead of asking for its value. The end pointer tells "no number"
// from a real 0: "80x" gives 80 and "0" gives 0, but "" and "abc" give `current`. The range is
// left to the caller.
LONG SpinTextValue(HWND page, USHORT id, LONG current) {
    const std::string text = DialogItemText(page, id, 16);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() ? LONG(v) : current;
}

// Clears the whole field first, so that no rest of a longer old text stays behind the new one, and
// copies at most size - 1 bytes, so that a terminating zero is left. `size` must be at least 1,
// since size - 1 would wrap round at 0.
void Copy(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Step 1: the option check boxes, and the coloured look when it is newly
// chosen.
void SaveOptions(HWND page, MainWindow* main) {
    R& r = Settings();
    // Pairs a check box id with the record field it sets. The loop below stores plain 0 or 1, so
    // another option of this kind needs only another row.
    static const std::pair<USHORT, int32_t R::*> kChecks[] = {
        {3102, &R::FillWithTabs}, {3104, &R::UseTabs},     {3106, &R::CursorAfterBlock}, {3114, &R::WrapCursor},
        {3112, &R::RestoreState}, {3128, &R::LineEndLF},   {3118, &R::NullAsSpace},      {3134, &R::AutoExtendMenus},
        {3108, &R::AutoSave},     {3110, &R::SaveBak},     {3124, &R::ConfirmDelete},    {3126, &R::LoadNextOnDelete},
        {3130, &R::NoBeeps},      {3132, &R::SystemSounds}, {3119, &R::DiscardCmdEAs},   {3136, &R::ColorControls},
    };
    for (const auto& [id, field] : kChecks) r.*field = Checked(page, id) ? 1 : 0;
    IniData* ini = Editor().ini;
    // The fixed colours go in only when the option is on and custom colours were not on before.
    // Saving again with the option on therefore keeps colours that were changed in the meantime.
    if (r.ColorControls && !CustomColorsOn()) {
        if (main) ForgetPresParamsApplied(main);
        if (ini) {
            ini->fOwnColors = 1;
            ini->rgbButtonBack = 0x3F5F7F;
            ini->rgbButtonFore = 0xF0F0F0;
            ini->rgbTextBack = 0xCCD8FF;
            ini->rgbTextFore = 0x000000;
            ini->rgbHiliteBack = 0x3F5F7F;
            ini->rgbHiliteFore = 0xF0F0F0;
        }
        using namespace presparams;
        // The same colours go into the presentation parameter values before ApplyPresParams runs
        // for the frame, so that call finds the new set.
        SetPresParamValue(kMenuBack, 0x3F5F7F);
        SetPresParamValue(kMenuFore, 0xF0F0F0);
        SetPresParamValue(kToolBack, 0xCCD8FF);
        SetPresParamValue(kToolFore, 0);
        SetPresParamValue(kStatusBack, 0xCCD8FF);
        SetPresParamValue(kStatusFore, 0);
        SetPresParamValue(kButtonBack, 0x3F5F7F);
        SetPresParamValue(kButtonFore, 0xF0F0F0);
        if (main) {
            ApplyPresParams(main, main->hWndFrame);
            ApplyMenuFont(main, main->hMenuCurrent);
        }
    } else if (!r.ColorControls && ini) {
        // Turning the option off clears only the flag; the stored colour values stay in the Ini
        // data.
        ini->fOwnColors = 0;
    }
}

// Step 2: the autosave thread runs while AutoSave is on.
void SaveAutosave(MainWindow* main) {
    Main* m = MainObject();
    // Reads the AutoSave field that SaveOptions has just stored. If the option is on and the
    // thread already runs, neither branch applies and nothing is restarted.
    if (Settings().AutoSave && !qp::AutosaveRunning()) {
        for (LONG i = 0; main && i < kEditWindowsPerMain; ++i) {
            EditWindow* w = EditWindowAt(main, i);
            EditBuffer* buf = w ? BufferAt(main, w->EBuf) : nullptr;
            // Buffers that are already open get their autosave names before the thread starts.
            // Read-only buffers are passed over, and a buffer that has a name keeps it.
            if (buf && !buf->ReadOnly && !buf->AutosaveName[0]) qp::MakeAutosaveName(buf, main->MainWnd, buf->FileName);
        }
        qp::StartAutosaveThread(qp::kAutosaveStackSize);
    } else if (!Settings().AutoSave && m && m->AutoSaveEnabled) {
        // The flag is cleared before the semaphore is posted: a thread waiting on it wakes at
        // once, instead of at the end of its wait, and finds AutoSaveEnabled already 0.
        m->AutoSaveEnabled = 0;
        if (m->hevAutoSave) DosPostEventSem(m->hevAutoSave);
    }
}

// Step 3: the spin buttons and the open mode.
void SaveControls(HWND page) {
    R& r = Settings();
    r.TabSize = std::clamp<LONG>(SpinValue(page, 3202, r.TabSize), 2, 16);
    // Must be stored before RightMargin, whose upper limit it is: with a maximum line length of
    // 80, an entered margin of 90 becomes 80.
    r.MaxLineLen = ClampMaxLineLen(SpinTextValue(page, 3206, r.MaxLineLen));
    r.RightMargin = std::clamp<LONG>(SpinValue(page, 3204, r.RightMargin), 2, r.MaxLineLen);
    r.MaxFileSize = std::clamp<LONG>(SpinValue(page, 3208, r.MaxFileSize), 1, 99);
    // An undo size of 0 or less is ignored and the old one kept; unlike the values around it, it
    // has no upper limit here.
    if (LONG undo = SpinTextValue(page, 3210, r.UndoMaxSize); undo > 0) r.UndoMaxSize = undo;
    r.AutoSaveTime = std::clamp<LONG>(SpinValue(page, 3212, r.AutoSaveTime), 1, 30);
    r.MsgTimeout = std::clamp<LONG>(SpinValue(page, 3214, r.MsgTimeout), 1, 30);
    r.OpenMode = OpenModeFromChoice(Checked(page, 3222), Checked(page, 3220), Checked(page, 3218), Checked(page, 3216), r.OpenMode);
}

// Loads the named key file in place of the keys in use; a file that cannot
// be read keeps the keys (and the name) in use, after its box.
void ReloadKeyFile(const std::string& name) {
    // The file is read into a local set, so a failed or partly read file never touches the keys in
    // use. Keys and name are replaced together, and only when the load returns 1.
    quillpad::KeyBindings keys;
    const int read = keys.LoadKeyFile(Editor().StartDir, name, [](const quillpad::Notice& n) {
        ErrorBox(HWND_DESKTOP, n.title, n.text);
    });
    if (read != 1) return;
    quillpad::Keys() = std::move(keys);
    Copy(Settings().KeyFileName, sizeof Settings().KeyFileName, name);
}

// Step 4: the default extension, the key file and the delimiters. FALSE
// when the memory for the extension name is not there.
BOOL SaveMoreControls(HWND page) {
    try {
        // Comes first on this page, so that when memory runs out none of the page's other fields
        // has been taken over.
        SetDefaultExtension(Ini(), DialogItemText(page, 3302, kExtensionTextMax));
    } catch (const std::bad_alloc&) {
        ErrorBox(Notebook().dialog, "Settings savve error", "Save settings memory allocation error.");
        return FALSE;
    }
    const std::string keyFile = DialogItemText(page, 3304, sizeof Settings().KeyFileName - 1);
    // An empty name or the name in use, in whatever letter case, loads nothing.
    if (!keyFile.empty() && strcasecmp(keyFile.c_str(), Settings().KeyFileName) != 0) ReloadKeyFile(keyFile);
    StoreDelimiters(DialogItemText(page, 3308, 39), Ini().separators);
    SentenceEnds() = DialogItemText(page, 3306, 40);
    return TRUE;
}

// Step 5: the editor font, and the notebook's edit window laid out in it.
void SaveFont(HWND page) {
    const std::string size = DialogItemText(page, 3504, 8), face = DialogItemText(page, 3502, 80);
    {
        // Size and face change under one lock, so that another holder of the lock never sees the
        // new size with the old face. The lock ends with this block, before the window work below.
        // A size that is no positive number, or an empty face, keeps the old value.
        std::lock_guard lock(FontSettingsLock());
        if (LONG points = std::atol(size.c_str()); points > 0) Settings().FontSize = points;
        if (!face.empty()) Copy(Settings().FontName, sizeof Settings().FontName, face);
    }
    MainWindow* main = NotebookMain();
    EditWindow* w = NotebookEditWindow();
    TextView* view = w ? main->TextViews[w->EWnd] : nullptr;
    if (!w || !view || !w->hWndClient) return;
    // The font is selected in a presentation space of the edit window's own client, which has to
    // be released again. The layout follows, because it depends on the font just selected.
    if (HPS hps = WinGetPS(w->hWndClient)) {
        SelectEditorFont(view, hps);
        WinReleasePS(hps);
    }
    LayoutEditWindow(w);
}

// True when no edit window sits inside the main frame. The count check matters for a main window
// without edit windows: the loop finds nothing attached there, and the answer must still be false.
bool AllDetached(const MainWindow* main) {
    for (LONG i = 0; i < kEditWindowsPerMain; ++i)
        if (const EditWindow* w = EditWindowAt(main, i); w && !w->Detached) return false;
    return main->EWndCount > 0;
}

// The main window's detached frame grows or shrinks by `dy` at its top.
void ResizeDetachedFrame(MainWindow* main, LONG dy) {
    SWP swp{};
    WinQueryWindowPos(main->hWndFrame, &swp);
    quillpad::PositionRecord& pos = Ini().mainPositions.Detached[main->MainWnd];
    // Height and position change by opposite amounts, so y + cy stays the same. With y 100, cy 50
    // and dy 37 the record gets y 63 and cy 87, and the sum is 150 both times. As y counts upwards
    // from the bottom of the screen, the upper edge stays and the lower edge moves. RestoreMainPos
    // then works from the record just written.
    pos.cy = swp.cy + dy;
    pos.y = swp.y - dy;
    RestoreMainPos(main, main->MainWnd, TRUE);
}

// Step 6: the display check boxes and fixed sizes; the menu bar and the
// toolbar shown or hidden at once.
void SaveDisplay(HWND page, MainWindow* main) {
    R& r = Settings();
    // Kept before the loop overwrites the field; the toolbar is changed further down only if the
    // two differ.
    const LONG hadToolbar = r.ToolBar;
    static const std::pair<USHORT, int32_t R::*> kChecks[] = {
        {3402, &R::ShowMenu},   {3403, &R::ShowRuler},     {3404, &R::ShowRightMargin},  {3406, &R::StatusAtBottom},
        {3408, &R::ToolBar},    {3410, &R::ToolBarHelp},   {3412, &R::GeneralHelp},      {3414, &R::SaveWndPos},
        {3422, &R::SaveCollectorPos},
    };
    for (const auto& [id, field] : kChecks) r.*field = Checked(page, id) ? 1 : 0;
    // A size is remembered only together with its position: with the position box unchecked, the
    // size is stored as 0 whatever its own box shows.
    r.SaveWndSize = r.SaveWndPos && Checked(page, 3416) ? 1 : 0;
    r.SaveCollectorSize = r.SaveCollectorPos && Checked(page, 3424) ? 1 : 0;
    r.WndColumns = SpinValue(page, 3420, r.WndColumns);
    r.WndLines = SpinValue(page, 3418, r.WndLines);
    r.CollectorLines = SpinValue(page, 3428, r.CollectorLines);
    // The record is complete at this point, so without a frame the settings are still stored. The
    // slot check guards the index into the detached positions in ResizeDetachedFrame.
    if (!main || !main->hWndFrame || main->MainWnd >= kEditorSlots) return;
    HWND frame = main->hWndFrame;
    // Asks the frame itself whether it has a menu, not the old setting, so the code acts on what
    // is on the screen.
    const bool hasMenu = WinWindowFromID(frame, FID_MENU) != 0;
    if (!r.ShowMenu && hasMenu) {
        if (AllDetached(main)) {
            // The height is read before it is set to 0, because the frame has to shrink by exactly
            // that much.
            const LONG menuCy = main->MenuHeight;
            main->MenuHeight = 0;
            ResizeDetachedFrame(main, -menuCy);
        }
        main->MenuHeight = 0;
        // The menu is moved under the object window and not destroyed, so the same handle can be
        // put back when the menu is shown again.
        if (main->hMenuCurrent) WinSetParent(main->hMenuCurrent, HWND_OBJECT, FALSE);
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
    } else if (r.ShowMenu && !hasMenu && main->hMenuCurrent) {
        const LONG menuCy = LONG(WinQuerySysValue(HWND_DESKTOP, SV_CYMENU));
        main->MenuHeight = menuCy;
        if (AllDetached(main)) ResizeDetachedFrame(main, menuCy);
        WinSetParent(main->hMenuCurrent, frame, FALSE);
        // The frame finds its menu by this id, and so does the hasMenu test above.
        WinSetWindowUShort(main->hMenuCurrent, QWS_ID, FID_MENU);
        WinShowWindow(main->hMenuCurrent, TRUE);
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
    }
    // Compared as yes or no, since the record may hold a nonzero value other than 1.
    if ((r.ToolBar != 0) != (hadToolbar != 0)) {
        main->ToolHeight = r.ToolBar ? kToolbarHeight : 0;
        if (AllDetached(main)) ResizeDetachedFrame(main, r.ToolBar ? kToolbarHeight : -kToolbarHeight);
        WinSendMsg(frame, WM_UPDATEFRAME, MPVOID, MPVOID);
    }
}

// Steps 8 and 9: the status line's place, and every attached edit window
// placed, measured and drawn again with the new settings.
void ApplyToWindows(MainWindow* main) {
    if (!main) return;
    const R& r = Settings();
    if ((main->StatusBottom != 0) != (r.StatusAtBottom != 0)) {
        main->StatusBottom = r.StatusAtBottom;
        WinSendMsg(main->hWndFrame, WM_UPDATEFRAME, MPVOID, MPVOID);
    }
    if (main->ToolWnd) PlaceToolWindow(main->ToolWnd);
    if (main->StatusWnd) PlaceStatusWindow(main->StatusWnd);
    // The notebook is hidden before the edit windows are placed and drawn again.
    if (Notebook().dialog) WinShowWindow(Notebook().dialog, FALSE);
    EditWindow* own = NotebookEditWindow();
    // Every index: a main window with closed windows between open ones
    // has its open ones above the count too.
    for (LONG i = 0; i < kEditWindowsPerMain; ++i) {
        EditWindow* w = EditWindowAt(main, i);
        TextView* view = w ? main->TextViews[i] : nullptr;
        if (!w || w->Detached || !view) continue;
        view->Drawing = 1;
        // The right margin is also kept in each edit window's options, so the new value is copied
        // there for windows that are already open.
        if (BufferAt(main, w->EBuf)) OptionsOf(w).RightMargin = r.RightMargin;
        PlaceEditWindow(w, w == own);
        // Measuring comes before the repaint, so that the view is drawn with the measurements of
        // the font now set.
        MeasureFont(view);
        RepaintView(view, TRUE);
    }
    WinPostMsg(main->hWndFrame, WM_PAINT, MPVOID, MPVOID);
}

// Step 10: the Save button's colours become the button colours.
void SaveButtonColors() {
    HWND save = WinWindowFromID(Notebook().dialog, DID_OK);
    LONG back = 0, fore = 0;
    // Only a colour set on the button itself counts, because inherited ones are excluded. The
    // query returns the number of bytes it copied; any other count than the size of the colour
    // means there is none to take over.
    const bool hasBack = WinQueryPresParam(save, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof back, &back, QPF_NOINHERIT) == sizeof back;
    const bool hasFore = WinQueryPresParam(save, PP_FOREGROUNDCOLOR, 0, nullptr, sizeof fore, &fore, QPF_NOINHERIT) == sizeof fore;
    IniData* ini = Editor().ini;
    if (hasBack) {
        if (ini) ini->rgbButtonBack = ini->rgbHiliteBack = ULONG(back);
        SetPresParamValue(presparams::kButtonBack, back);
    }
    if (hasFore) {
        if (ini) ini->rgbButtonFore = ini->rgbHiliteFore = ULONG(fore);
        SetPresParamValue(presparams::kButtonFore, fore);
    }
}

}  // namespace

// FALSE means that there is no dialog or that SaveMoreControls ran out of memory. In the second
// case the options and controls pages are already in the record, but the engine and the windows
// have not been told.
BOOL SaveSettings() {
    SettingsState& s = Notebook();
    MainWindow* main = NotebookMain();
    if (!s.dialog) return FALSE;
    SaveOptions(SettingsPage(3100), main);
    // Needs the AutoSave field from SaveOptions, so it cannot run before it.
    SaveAutosave(main);
    SaveControls(SettingsPage(3200));
    if (!SaveMoreControls(SettingsPage(3300))) return FALSE;
    SaveFont(SettingsPage(3500));
    SaveDisplay(SettingsPage(3400), main);
    std::copy(std::begin(s.colors), std::end(s.colors), Ini().colors);
    Settings().reserved1228 = 0;
    // Runs after the last change to the record and before ApplyToWindows, which draws the text
    // again.
    ApplySettingsToEngine();
    ApplyToWindows(main);
    // Runs last, so a colour set on the Save button itself replaces the button colour that
    // SaveOptions may have put in.
    SaveButtonColors();
    return TRUE;
}
