// The commands that change how a buffer is shown or held (the wrap
// switches, text and hex, view and edit, the file lock), the code-page
// commands of the File menu, and reading a file into the text or writing
// the block. A view never keeps unsaved changes: switching a modified
// buffer to view mode saves it (Yes) or reloads it (No), and a save that
// fails leaves it in edit mode with its changes.
#include <cstdio>
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/exec/BlockFiles.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/HexNavigation.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/engine/exec/TextCommand.h"
#include "editor/engine/TextStore.h"
#include "os2/doscalls.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "tarncore/EaAccess.h"

namespace {

constexpr ULONG kReloadSlice = 500;     // ms between looks while a reload loads
constexpr ULONG kWrapStopWait = 10000;  // ms for the line-wrap thread to stop

void DeleteAutosaveFile(EditBuffer* buf) {
    if (buf->AutosaveName[0]) DosForceDelete(buf->AutosaveName);
}

void CloseLock(EditBuffer* buf) {
    if (buf->hFile) DosClose(buf->hFile);
    buf->hFile = 0;
    buf->Locked = 0;
}

// Opens the file to keep others from writing it: existing file only, read
// and write access, deny-write sharing. The system's return code.
APIRET OpenLock(EditBuffer* buf) {
    HFILE file = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(buf->FileName, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE | OPEN_FLAGS_FAIL_ON_ERROR, nullptr);
    if (rc != NO_ERROR) return rc;
    buf->hFile = file;
    buf->Locked = 1;
    return NO_ERROR;
}

// Saves after a Yes; 1 when the text is on disk. A missing save counts as
// failed.
bool Save(EditBuffer* buf) {
    return Workers().SaveFile && Workers().SaveFile(buf, buf->FileName, 0);
}

// The save question; Cancel when nobody can ask it.
LONG AskToSave(EditBuffer* buf, LONG eWnd) {
    return Workers().QuerySaveBuffer ? Workers().QuerySaveBuffer(buf, eWnd) : kAnswerCancel;
}

}  // namespace

BOOL ReloadInPlace(EditCursor* cur, BOOL resetCursor) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf) return 0;
    LONG readOnly = buf->ReadOnly;
    buf->Reloaded = 0;
    if (!readOnly) DeleteAutosaveFile(buf);
    FreeBufferText(buf);
    if (!ResetBufferText(buf)) return 0;
    buf->Reloaded = 1;
    // The lock handle goes with the old text; the load takes a new one.
    CloseLock(buf);
    buf->Modified = 0;
    buf->MarksSaved = 0;
    buf->Wrapped = 0;
    buf->FileIsHex = 0;
    buf->WndWrap = 0;
    buf->Wrapping = 0;
    buf->LoadingFile = 0;
    buf->Displayed = 0;
    buf->FileOnDisk = 1;
    buf->IsText = 1;
    buf->LineEndIsLF = 0;
    buf->LineEndIsCRLF = 1;
    buf->LoadNullAsSpace = 0;
    buf->PartialLoad = 0;
    buf->ReadOnly = readOnly;
    cur->StackDepth = 0;
    buf->AutosaveName[0] = 0;
    if (resetCursor) ResetEditCursor(cur);
    if (!buf->LoadSem && DosCreateEventSem(nullptr, &buf->LoadSem, 0, FALSE) != NO_ERROR) return 0;
    ULONG posts = 0;
    DosResetEventSem(buf->LoadSem, &posts);
    if (!qp::StartLoadFileThread(buf, buf->FileName)) return 0;
    // The text must be whole before anything goes on with it: wait for the
    // load's end, however long it takes (a look every slice).
    while (DosWaitEventSem(buf->LoadSem, kReloadSlice) == ERROR_TIMEOUT) {
    }
    return 1;
}

TextCommand::Outcome TextCommand::ToggleWordWrap() {
    if (ViewMode() || buf_->WndWrap) return Go();
    if (buf_->WordWrap || buf_->ViewWrap) Hint("Set margin with RMB drag of margin line in free space.");
    buf_->WordWrap = buf_->WordWrap ? 0 : 1;
    Windows().SetStatusButtonHilite(main_, kStatusButtonWrap, buf_->WordWrap);
    repaint_ = menuChecks_ = true;
    if (CollectorMain()) RunNested(cur_, kRefillCollector);
    return Go();
}

TextCommand::Outcome TextCommand::ToggleWrapLines() {
    if (buf_->WndWrap) return Go();
    buf_->ViewWrap = buf_->ViewWrap ? 0 : 1;
    EditOptions& options = OptionsOf(cur_);
    if (buf_->ReadOnly) {
        if (!buf_->ViewWrap) {
            buf_->WndWrap = 0;
            options.ViewWrap = 0;
            if (buf_->LineEndIsCRLF && Workers().UnwrapLines) Workers().UnwrapLines(cur_, buf_->Lines);
            buf_->Wrapped = 0;
            ReallocLineTags(buf_);
        } else if (!buf_->IsText) {
            // Non-text content is shown in rows of the window width.
            buf_->WndWrap = 1;
            buf_->Lines = buf_->TextLen / ColumnsOf(cur_) + 1;
            if (wnd_) Windows().EnableHorizontalScroll(wnd_, 0);
        } else if (buf_->LineEndIsCRLF) {
            options.ViewWrap = 1;
            buf_->ViewWrap = 1;
            if (Workers().StartLineWrap) Workers().StartLineWrap(view_, cur_->eWnd);
            return End(1);
        } else {
            buf_->WndWrap = 0;
            options.ViewWrap = 0;
            buf_->ViewWrap = 0;
            MessageBox("Line wrap disabled",
                       std::string(buf_->FileName) + "\n\nFile has LF only (Unix style) line ends and cannot be wrapped.",
                       kButtonsOk);
        }
    }
    if (CollectorMain()) RunNested(cur_, kRefillCollector);
    repaint_ = menuChecks_ = true;
    if (!buf_->WndWrap) Windows().SetStatusButtonHilite(main_, kStatusButtonWrap, buf_->ViewWrap);
    return Go();
}

TextCommand::Outcome TextCommand::ToggleSmartWrapLines() {
    if (buf_->WndWrap || Hex() || (!buf_->ViewWrap && !buf_->WordWrap)) return Go();
    if (buf_->Wrapping.load()) {
        buf_->Wrapping = 0;
        if (main_->hevWrap) DosWaitEventSem(main_->hevWrap, kWrapStopWait);
    }
    quillpad::SettingsRecord& s = quillpad::EditorSettings();
    s.WrapIndent = s.WrapIndent ? 0 : 1;
    Settings().SmartWrap = s.WrapIndent;
    if (buf_->ReadOnly) {
        ReloadInPlace(cur_, 1);
        if (CollectorMain()) RunNested(cur_, kRefillCollector);
    }
    repaint_ = menuChecks_ = true;
    return Go();
}

TextCommand::Outcome TextCommand::ToggleHexEdit() {
    if (Hex()) {
        Outcome o = HexToText();
        if (o.end) return o;
    } else {
        TextToHex();
    }
    repaint_ = true;
    if (HasToolbar(main_) && quillpad::EditorSettings().ToolBar) Windows().RefreshToolButtons(main_);
    cur_->ScrolledV = 0;
    if (quillpad::EditorSettings().MultiWnd && wnd_)
        Windows().SetEditWindowTitle(wnd_, main_->MainWnd, cur_->eWnd, cur_->eBuf, buf_->FileName);
    else
        Windows().SetMainTitle(main_, buf_->FileName);
    if (wnd_) Windows().ShowEditCursor(wnd_, !buf_->ReadOnly);
    Windows().SwitchModeMenus(main_, cur_->eWnd, cur_->eBuf);
    return Go();
}

TextCommand::Outcome TextCommand::HexToText() {
    bool reload = false;
    if (buf_->Modified && buf_->FileIsHex) {
        // Asked here rather than through the close question, so that a save
        // that fails is told from a No: only a No drops the changes.
        LONG answer = AskToSave(buf_, cur_->eWnd);
        if (answer == kAnswerCancel) return End(0);
        if (answer == kAnswerYes && !Save(buf_)) return End(0);
        reload = answer == kAnswerNo;
    }
    if (buf_->FileIsHex && !buf_->ReadOnly) {
        buf_->ReadOnly = 1;
        if (cur_->eBuf >= 0 && cur_->eBuf < kBuffersPerMain) main_->BufReadOnly[cur_->eBuf] = 1;
        DeleteAutosaveFile(buf_);
    }
    HexView* hex = HexOf(cur_);
    if (hex) {
        hex->Closing = 1;
        SizeHexView(hex);
        main_->HexViews[cur_->eWnd] = nullptr;
        delete hex;
    }
    cur_->Hexedit = 0;
    if (wnd_) Windows().PlaceEditWindow(wnd_, 1);
    if (hadBlock_) {
        // The block keeps its offsets; its lines and columns are the text's.
        LONG slot = SavePosition(cur_, 10);
        GoToOffset(cur_, cur_->BlockBegin.offset, 0, 1);
        cur_->BlockBegin.line = cur_->CursorLine;
        cur_->BlockBegin.column = cur_->CursorColumn;
        GoToOffset(cur_, cur_->BlockEnd.offset, 0, 1);
        cur_->BlockEnd.line = cur_->CursorLine;
        cur_->BlockEnd.column = cur_->CursorColumn;
        RestorePosition(cur_, slot, 1);
    }
    if (reload) ReloadInPlace(cur_, 0);
    if (buf_->FileIsHex) buf_->WndWrap = 1;
    GoToOffset(cur_, cur_->CursorOffset, 1, 1);
    ColumnToOffset(cur_, kSnapColumn);
    cur_->RedrawPending = 1;
    ShowLine(cur_, cur_->CursorLine, 0);
    return Go();
}

void TextCommand::TextToHex() {
    buf_->WndWrap = 0;
    auto* hex = new HexView;
    hex->mWnd = main_->MainWnd;
    hex->eWnd = cur_->eWnd;
    hex->eBuf = cur_->eBuf;
    hex->TopOffset = cur_->CursorOffset / 16 * 16;
    hex->TopRow = 1;
    hex->Nibble = 0;
    hex->Closing = 0;
    if (HexView* old = main_->HexViews[cur_->eWnd]) delete old;
    main_->HexViews[cur_->eWnd] = hex;
    SizeHexView(hex);
    hex->Pane = 1;
    HexScroll(hex, 0, 1);
    cur_->Hexedit = 1;
    cur_->RedrawPending = 1;
}

TextCommand::Outcome TextCommand::ToggleReadOnly() {
    if (!buf_->ReadOnly) {
        if (InEditorWindow() && buf_->Modified) {
            LONG answer = AskToSave(buf_, cur_->eWnd);
            if (answer == kAnswerCancel) return End(0);
            // A failed save keeps the buffer in edit mode with its changes
            // and its autosave copy.
            if (answer == kAnswerYes && !Save(buf_)) return End(0);
        }
        buf_->ReadOnly = 1;
        if (cur_->eBuf >= 0 && cur_->eBuf < kBuffersPerMain) main_->BufReadOnly[cur_->eBuf] = 1;
        DeleteAutosaveFile(buf_);
        if (buf_->Locked && buf_->hFile) CloseLock(buf_);
        if (!buf_->IsText) {
            RunNested(cur_, kToggleHexEdit);
        } else {
            Windows().SetStatusButtonHilite(main_, kStatusButtonWrap, buf_->ViewWrap);
            if (buf_->Modified) {
                // The user answered No: the view shows the file as it is.
                ReloadInPlace(cur_, 1);
            } else if (buf_->ViewWrap && buf_->Lines && buf_->IsText && cur_->TopLine != 0 &&
                       Workers().StartLineWrap) {
                Workers().StartLineWrap(view_, cur_->eWnd);
            }
        }
    } else {
        buf_->ReadOnly = 0;
        if (cur_->eBuf >= 0 && cur_->eBuf < kBuffersPerMain) main_->BufReadOnly[cur_->eBuf] = 0;
        Windows().SetStatusButtonHilite(main_, kStatusButtonWrap, buf_->WordWrap);
        if (buf_->WndWrap) RunNested(cur_, kToggleHexEdit);
        else if (buf_->ViewWrap) ReloadInPlace(cur_, 1);
        if (Settings().AutoLock && !buf_->hFile && buf_->FileOnDisk) {
            if (APIRET rc = OpenLock(buf_))
                Windows().StatusMessage(main_, "File is not locked: " + block::SystemErrorText(rc), 0, 1, 1, 1);
        }
        FILESTATUS3 status{};
        APIRET rc = DosQueryPathInfo(buf_->AutosaveName, FIL_STANDARD, &status, sizeof status);
        if ((rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND || !buf_->AutosaveName[0]) &&
            Workers().MakeAutosaveName)
            Workers().MakeAutosaveName(buf_, main_->MainWnd, buf_->FileName);
    }
    RetitleAndSwitchMenus();
    menuChecks_ = repaint_ = true;
    Hint("Ctrl+Shift LMB click/space bar to (un)mark random lines.");
    return Go();
}

void TextCommand::RetitleAndSwitchMenus() {
    if (quillpad::EditorSettings().MultiWnd) {
        for (LONG i = 0; i < kEditWindowsPerMain; ++i) {
            EditWindow* w = EditWindowAt(main_, i);
            EditCursor* c = main_->EditCursors[i];
            EditBuffer* b = c ? BufferAt(main_, c->eBuf) : nullptr;
            if (w && b) Windows().SetEditWindowTitle(w, main_->MainWnd, i, c->eBuf, b->FileName);
        }
    } else {
        Windows().SetMainTitle(main_, buf_->FileName);
    }
    if (wnd_) Windows().ShowEditCursor(wnd_, !buf_->ReadOnly);
    Windows().SwitchModeMenus(main_, cur_->eWnd, cur_->eBuf);
    if (HasToolbar(main_) && quillpad::EditorSettings().ToolBar) Windows().RefreshToolButtons(main_);
}

TextCommand::Outcome TextCommand::ToggleFileLock() {
    if (buf_->Locked && buf_->hFile) {
        CloseLock(buf_);
        Windows().SetMenuItemChecked(main_, kLockMenuItem, 0);
    } else if (buf_->FileOnDisk) {
        if (APIRET rc = OpenLock(buf_)) {
            MessageBox("File lock error",
                       std::string("Lock error:\n") + buf_->FileName + "\nError " + block::SystemErrorText(rc), kButtonsOk);
        } else {
            Windows().SetMenuItemChecked(main_, kLockMenuItem, 1);
        }
    }
    Windows().UpdateStatusFields(main_);
    Hint(std::string("File is ") + (buf_->Locked ? "locked" : "not locked") + ".");
    return Go();
}

TextCommand::Outcome TextCommand::TranslateCodepage() {
    if (ViewMode()) return Go();
    // The translation asks for its code pages itself.
    if (Workers().TranslateCodepageCommand) Workers().TranslateCodepageCommand(cur_);
    return Go();
}

TextCommand::Outcome TextCommand::AddCodepageEA() {
    LONG codePage = view_ ? view_->CodePage : 0;
    char text[400];
    std::snprintf(text, sizeof text, "\nCreate .CODEPAGE EA [%d] for this file?\n\n%s", static_cast<int>(codePage),
                  buf_->FileName);
    LONG answer = MessageBox("Create CodePage Extended Attribute", text, kButtonsYesNoCancel);
    if (answer == kAnswerNo) return End(1);
    if (answer == kAnswerCancel) return End(0);
    if (!SetCodePageEA(buf_->FileName, static_cast<USHORT>(codePage))) {
        Windows().StatusMessage(main_, "The .CODEPAGE EA could not be written.", 0, 1, 1, 1);
        return Go();
    }
    // The file manager's record of the file takes the new EA size, read
    // from the file itself.
    GetEASize(0, buf_->FileName);
    return Go();
}

TextCommand::Outcome TextCommand::ReadBlock() {
    if (ViewMode()) return Go();
    if (view_) Windows().SetBlockShown(view_, 0);
    std::string name;
    if (!Dialogs().OpenFileName(main_, "Import file at cursor position", &name)) return Go();
    // The file is read whole before the block goes: a file that cannot be
    // read is reported and nothing changes.
    block::ByteArea data;
    if (!block::ReadBlockFile(cur_, name.c_str(), &data)) return Go();
    if (data.size() > 0) {
        // The file takes the place of a block that is not persistent.
        if (HasBlock(cur_) && !OptionsOf(cur_).PersistentBlocking) GoToOffset(cur_, block::Start(cur_), 0, 1);
        PasteBlock(cur_, kFromMemory, nullptr, data.data(), data.size());
    }
    repaint_ = true;
    return Go();
}

TextCommand::Outcome TextCommand::WriteBlock() {
    if (HasBlock(cur_)) {
        std::string name;
        if (Dialogs().SaveFileName(main_, "Save block to file", &name)) CopyBlockTo(cur_, kToFile, name.c_str());
        return Go();
    }
    if (ViewMode()) return Go();
    Save(buf_);
    return Go();
}
