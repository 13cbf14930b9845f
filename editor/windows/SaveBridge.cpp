// What the save, autosave and the engine's long operations ask of the
// windows (and the reflow of typed text, put into the edit keys): Save As
// of an edit window's buffer, the notices of the save, and the writers of
// the editor's logs. The editor's questions themselves are answered by its
// dialogs (InstallEditorDialogs).
#include "editor/windows/EngineBridge.h"

#include "editor/windows/CloseWindows.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/engine/format/Reflow.h"
#include "editor/engine/save/SaveFile.h"
#include "os2.h"
#include "editor/engine/save/EditorLogs.h"

#include <cstring>

BOOL SaveBufferAs(MainWindow* main, LONG eWnd) {
    EditWindow* wnd = EditWindowAt(main, eWnd);
    EditBuffer* buf = wnd ? BufferAt(main, wnd->EBuf) : nullptr;
    if (!buf) return 0;
    std::string name;
    if (!RunSaveAsDialog(main, "Save file as", buf->FileName, &name)) return 0;
    if (name.size() >= sizeof buf->FileName) {
        ShowMessageDialog(main, eWnd, wnd->hWndFrame, "File save error", "The file name is too long:\n\n" + name, 0,
                          kButtonsOk);
        return 0;
    }
    std::memset(buf->FileName, 0, sizeof buf->FileName);
    std::memcpy(buf->FileName, name.data(), name.size());
    buf->FileOnDisk = 1;
    const BOOL saved = qp::SaveFile(buf, name, 0);
    SetEditWindowTitle(wnd, main->MainWnd, eWnd, wnd->EBuf, buf->FileName);
    SetMainTitle(main, nullptr);
    return saved;
}

void InstallSaveBridge() {
    // Typing with word wrap on reflows the paragraph.
    qp::InstallReflowHooks();
    qp::LogWriters& logs = qp::Logs();
    logs.errorLog = [](const std::string& text, bool alarm) { quillpad::WriteErrorLog(text, alarm); };
    logs.debugLog = [](const std::string& text) { quillpad::WriteDebugLog(text); };
    qp::SaveNotices& n = qp::SaveThreadNotices();
    // The Yes to "Close the buffer?" after an autosave found its file gone:
    // the buffer closes without another question.
    n.closeBuffer = [](LONG m, LONG e, LONG b) {
        MainWindow* main = MainWindowAt(m);
        if (!main || !CloseBuffer(main, e, b)) return;
        if (EditWindow* w = EditWindowAt(main, e); w && w->EBuf == kNoIndex && w->hWndFrame)
            WinSetWindowText(w->hWndFrame, quillpad::Format("[%ld] - No buffer", (long)e + 1).c_str());
        SetMainTitle(main, nullptr);
        WinInvalidateRect(main->hWndClient, nullptr, TRUE);
    };
    ApplySaveSettings();
}

void ApplySaveSettings() {
    const quillpad::EditorState& e = quillpad::Editor();
    qp::DebugOn() = e.DebugOn != 0;
    // Operations are logged only with the file manager's switch on.
    if (e.hwndManager && e.ini && e.ini->fLogOps)
        qp::Logs().opsLog = [](const std::string& text) { quillpad::WriteOpsLog(text); };
    else
        qp::Logs().opsLog = nullptr;
}
