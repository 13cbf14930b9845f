// Print (1030) of a buffer: the editor's fields of the print settings
// (hex mode, size, tab size, line count and the block) are filled, and
// TARNCORE's print dialog opens modeless for the buffer's file, or for a
// work file holding the Clipboard view's block.
#include "editor/windows/MainCommands.h"
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "editor/engine/exec/BlockCommands.h"
#include "os2.h"
#include "os2/pmdlg.h"
#include "tarncore/PrintRequest.h"
#include "tarncore/PrintSettings.h"
#include "tarncore/tarncore.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

using quillpad::Editor;
using quillpad::Settings;

namespace {

bool PathExists(const std::string& path, bool folder) {
    FILESTATUS3 st{};
    if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &st, sizeof st) != NO_ERROR) return false;
    return folder == ((st.attrFile & FILE_DIRECTORY) != 0);
}

// The editor's part of the print settings, from the buffer and its block.
void FillEditorFields(PrintSettings& s, const EditBuffer* buf, const EditCursor* cur, const EditWindow* w, bool block) {
    s.columnBlock = 0;
    s.hexMode = cur->Hexedit ? 1 : 0;
    s.fromEditor = 1;
    s.fileSize = buf->TextLen;
    s.tabSize = Settings().TabSize;
    s.lineCount = cur->Hexedit ? buf->TextLen / 16 + 1 : buf->Lines;
    if (!block) {
        s.blockLines = 0;
        s.rangeBlock = 0;
        s.startLine = 1;
        s.endLine = s.lineCount - 1;
        return;
    }
    s.blockStartLine = cur->BlockBegin.line;
    s.blockEndLine = cur->BlockEnd.line;
    if (OptionsOf(w).ColumnBlocking) {
        s.columnBlock = 1;
        ++s.blockEndLine;
    }
    s.blockLines = cur->BlockBegin.line - cur->BlockEnd.line - 1;
    s.blockStartOffset = cur->BlockBegin.offset;
    s.blockEndOffset = cur->BlockEnd.offset;
    s.blockStartColumn = cur->BlockBegin.column;
    s.blockEndColumn = cur->BlockEnd.column;
    s.startLine = s.blockStartLine;
    s.endLine = s.blockEndLine;
    if (cur->Hexedit) {
        s.columnBlock = 0;
        s.lineCount = s.blockLines / 16;
    }
    s.rangeBlock = 1;
    s.rangeLines = s.rangeFile = s.rangePages = 0;
}

// The work file of a Clipboard view block: "%s\Clipbrd" in the temporary folder.
std::string ClipboardWorkFile(EditCursor* cur) {
    AppData* app = Editor().app;
    if (!app) return "";
    std::string folder(app->szPrintTempDir, strnlen(app->szPrintTempDir, sizeof app->szPrintTempDir));
    if (!PathExists(folder, true)) {
        const char* tmp = std::getenv("TMP");
        const char* temp = std::getenv("TEMP");
        folder = tmp && std::strlen(tmp) >= 3 ? tmp : temp && std::strlen(temp) >= 3 ? temp
               : std::string(app->szPrintFallbackDir, strnlen(app->szPrintFallbackDir, sizeof app->szPrintFallbackDir));
        std::snprintf(app->szPrintTempDir, sizeof app->szPrintTempDir, "%s", folder.c_str());
    }
    if (folder.empty()) return "";
    folder[0] = char(std::toupper(static_cast<unsigned char>(folder[0])));
    std::string name = folder + "\\Clipbrd";
    DosDelete(name.c_str());
    CopyBlockTo(cur, 4, name.c_str(), nullptr, nullptr);
    return PathExists(name, false) ? name : "";
}

HWND LoadPrintDialog(EditWindow* w, const std::string& path) {
    HMODULE core = Editor().hmodCore;
    PFN proc = nullptr;
    if (!core || DosQueryProcAddr(core, 47, nullptr, &proc) != NO_ERROR || !proc) return 0;
    PRINTREQUEST request{sizeof(PRINTREQUEST), PRINT_REQUEST_PATH, path.c_str(), nullptr, 0};
    HWND dlg = WinLoadDlg(HWND_DESKTOP, w->hWndClient, reinterpret_cast<PFNWP>(proc), core, 1800, &request);
    if (!dlg) return 0;
    CenterDialog(w->hWndClient, dlg, 0, 0);
    WinShowWindow(dlg, TRUE);
    WinSetFocus(HWND_DESKTOP, dlg);
    return dlg;
}

}  // namespace

BOOL PrintBuffer(MainWindow* m, EditBuffer* buf, EditCursor* cur, EditWindow* w) {
    if (!buf || !cur || !w) return FALSE;
    WndData* wnd = Editor().wnd;
    if (wnd && wnd->hwndPrint && WinIsWindow(0, wnd->hwndPrint)) {  // one print dialog at a time
        WinSetFocus(HWND_DESKTOP, wnd->hwndPrint);
        return TRUE;
    }
    const bool block = HasBlock(cur);
    if (IniData* ini = Editor().ini) {
        PrintSettings s = tarncore::LoadPrintSettings(ini->PrintSettings);
        FillEditorFields(s, buf, cur, w, block);
        tarncore::StorePrintSettings(s, ini->PrintSettings);
    }
    std::string path;
    if (block && m->MainWnd == kClipboardSlot) path = ClipboardWorkFile(cur);
    else if (PathExists(buf->FileName, false)) path = buf->FileName;
    if (path.empty()) return TRUE;  // a buffer without a file on disk prints nothing
    HWND dlg = LoadPrintDialog(w, path);
    if (wnd && dlg) wnd->hwndPrint = dlg;
    return TRUE;
}
