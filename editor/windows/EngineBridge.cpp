// What the text engine asks of the windows: the window services (repaints,
// scroll bars, the PM cursor, the status line, boxes, beeps, clipboard),
// the notices of the load threads, and the engine's copies of the settings.
#include "editor/windows/EngineBridge.h"
#include "editor/windows/ClipboardView.h"
#include "editor/windows/Collector.h"
#include "editor/windows/SyncScroll.h"
#include "editor/windows/MenuStates.h"

#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/windows/EditorIds.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/BusyState.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/MainWindows.h"
#include "editor/windows/PaintSettings.h"
#include "editor/windows/Painting.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/engine/find/SearchMessages.h"
#include "editor/engine/find/SearchPattern.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/Toolbar.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/engine/exec/TextExecutor.h"
#include "os2.h"
#include <cstring>
#include "tarncore/tarncore.h"

using quillpad::Editor;

namespace {

// Gives 0 while no Main object exists. The clipboard and window-validity services below pass the
// result on as their anchor block.
HAB EditorHab() { return MainObject() ? MainObject()->hab : 0; }

// The window side of the services; the painting half is the painter's.
class EditorWindowServices final : public PaintingWindowServices {
public:
    void RedrawLines(EditWindow* w, LONG a, LONG b) override { ::RedrawLines(w, a, b); }
    void SetScrollPositions(EditWindow* w) override { ::SetScrollPositions(w); }
    void SetScrollRanges(EditWindow* w) override { ::SetScrollRanges(w); }
    BOOL PositionCursor(EditWindow* w) override { return ::PositionCursor(w); }
    void ShowEditCursor(EditWindow* w, BOOL show) override { ::ShowEditCursor(w, show); }
    // The edit window is looked up in the main window the cursor belongs to, and FALSE comes back
    // when there is none.
    BOOL RefreshScrollBarsAndCursor(EditCursor* cur, LONG e) override {
        MainWindow* m = cur ? MainWindowAt(cur->mWnd) : nullptr;
        EditWindow* w = EditWindowAt(m, e);
        if (!w) return 0;
        // The answer is that of the cursor refresh alone. The scroll positions are set afterwards
        // whatever it was.
        BOOL ok = RefreshEditCursor(cur, e);
        ::SetScrollPositions(w);
        return ok;
    }
    void PaintPending(EditWindow* w) override { ::PaintPending(w); }
    void RedrawBlockChange(EditWindow* w) override { ::RedrawBlockChange(w); }
    void PlaceEditWindow(EditWindow* w, BOOL activate) override { ::PlaceEditWindow(w, activate); }
    void RefreshToolButtons(MainWindow* m) override { ::RefreshToolButtons(m); }
    void StatusMessage(MainWindow* m, const std::string& t, LONG h, LONG time, LONG keep, LONG beep) override {
        ::StatusMessage(m, t, h, time, keep, beep);
    }
    void ClearStatusMessage(MainWindow* m, LONG f) override { ::ClearStatusMessage(m, f); }
    void UpdateStatusFields(MainWindow* m) override { ::UpdateStatusFields(m); }
    void UpdateStatusPosition(MainWindow* m) override { ::UpdateStatusPosition(m); }
    void UpdateMenuEnables(MainWindow* m) override { RefreshOpenMenu(m); }
    void SwitchModeMenus(MainWindow* m, LONG e, LONG b) override { ::SwitchModeMenus(m, e, b); }
    // Takes the road of a chosen menu item: a WM_COMMAND in the client's queue with CMDSRC_MENU as
    // its source. TRUE means the message was queued, not that the command has run.
    BOOL PostMenuCommand(MainWindow* m, USHORT item) override {
        return m && WinPostMsg(m->hWndClient, WM_COMMAND, MPFROMSHORT(item), MPFROM2SHORT(CMDSRC_MENU, 1));
    }
    BOOL AddLineToCollector(MainWindow* m, LONG e, LONG line) override { return ::AddLineToCollector(m, e, line); }
    // Posted, so the caller goes on before any line is collected. OnCollectorUpdate reads the edit
    // window number from mp1.
    void PostFillCollector(MainWindow* m, LONG e) override {
        if (m) WinPostMsg(m->hWndFrame, WM_QP_COLLECTORUPDATE, MPFROMLONG(e), MPVOID);
    }
    BOOL ShowCollector(MainWindow* m) override { return ::ShowCollector(m); }
    BOOL StartCollectorFill(MainWindow* m, LONG e) override { return ::StartCollectorFill(m, e); }
    BOOL AddToCollector(MainWindow* m, LONG e) override { return ::AddToCollector(m, e); }
    BOOL ShowClipboardView(MainWindow* m) override { return ::ShowClipboardView(m); }
    void ToggleSyncScroll(MainWindow* m) override { ::ToggleSyncScroll(m); }
    void SetFrameTitle(MainWindow* m, const std::string& title) override {
        if (m && m->hWndFrame) WinSetWindowText(m->hWndFrame, title.c_str());
    }
    // The null rectangle marks the whole client invalid; the drawing itself follows later with
    // WM_PAINT.
    void InvalidateEditWindow(EditWindow* w) override {
        if (w && w->hWndClient) WinInvalidateRect(w->hWndClient, nullptr, FALSE);
    }
    // The kind chooses buttons and icon together. An Error box has just a Cancel button, so its
    // answer is kAnswerCancel, and a box that could not be shown gives the same through the
    // default case.
    LONG MessageBox(BoxKind kind, const std::string& title, const std::string& text) override {
        ULONG style = MB_MOVEABLE;
        switch (kind) {
        case BoxKind::Error: style |= MB_CANCEL | MB_ICONHAND; break;
        case BoxKind::Warning: style |= MB_OK | MB_ICONEXCLAMATION; break;
        case BoxKind::Question: style |= MB_YESNOCANCEL | MB_ICONQUESTION; break;
        }
        switch (EditorMessageBox(HWND_DESKTOP, title, text, style)) {
        case MBID_YES: return kAnswerYes;
        case MBID_NO: return kAnswerNo;
        case MBID_OK: return kAnswerOk;
        default: return kAnswerCancel;
        }
    }
    // Plays count pairs of tones and blocks the calling thread meanwhile. The pause lies between
    // the two tones of a pair, not after the second: count 3, duration 50 and pause 20 take about
    // 3 * (50 + 20 + 50) = 360 ms. A count of 0 or less is silent.
    void BeepPattern(LONG f1, LONG f2, LONG duration, LONG count, LONG pause) override {
        if (quillpad::Settings().NoBeeps) return;
        for (LONG i = 0; i < count; ++i) {
            DosBeep(ULONG(f1), ULONG(duration));
            DosSleep(ULONG(pause));
            DosBeep(ULONG(f2), ULONG(duration));
        }
    }
    void Beep(LONG frequency, LONG duration) override {
        if (!quillpad::Settings().NoBeeps) DosBeep(ULONG(frequency), ULONG(duration));
    }
    // The macro replay's thread and the line commands post to windows.
    BOOL PostWindowMessage(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) override {
        // A zero handle answers FALSE without a post, and so does a post the queue refuses.
        // Callers on other threads never wait for the receiver.
        return hwnd && WinPostMsg(hwnd, msg, MPFROMLONG(mp1), MPFROMLONG(mp2));
    }
    BOOL IsWindowAlive(HWND hwnd) override { return hwnd && WinIsWindow(EditorHab(), hwnd); }
    // Waits while another program holds the clipboard. Each successful open needs its
    // CloseClipboard, or the other programs are kept out in turn.
    BOOL OpenClipboard() override { return WinOpenClipbrd(EditorHab()); }
    // Both run while the clipboard is open (OpenClipboard).
    std::string QueryClipboardText() override {
        CLIPDATA d = WinQueryClipbrdData(EditorHab(), CF_TEXT);
        // CF_TEXT data is the address of a zero-terminated string that belongs to the clipboard,
        // so it is copied before the clipboard closes. No text and an empty text both give an
        // empty string.
        return d ? std::string(reinterpret_cast<const char*>(d)) : std::string();
    }
    BOOL SetClipboardText(const std::string& text) override {
        PVOID mem = nullptr;
        // The clipboard needs shared memory that can be given to other processes, hence
        // OBJ_GIVEABLE. The extra byte is for the terminator: "abc" takes 4 bytes.
        if (DosAllocSharedMem(&mem, nullptr, ULONG(text.size() + 1), PAG_COMMIT | OBJ_GIVEABLE | PAG_READ | PAG_WRITE) ||
            !mem)
            return FALSE;
        std::memcpy(mem, text.c_str(), text.size() + 1);
        // Emptied after the allocation has succeeded, so running out of memory leaves the old
        // contents in place.
        WinEmptyClipbrd(EditorHab());
        // On success the block belongs to the system and must not be freed here. On failure it is
        // still ours, and the next line gives it back.
        if (WinSetClipbrdData(EditorHab(), CLIPDATA(reinterpret_cast<uintptr_t>(mem)), CF_TEXT, CFI_POINTER)) return TRUE;
        DosFreeMem(mem);
        return FALSE;
    }
    void CloseClipboard() override { WinCloseClipbrd(EditorHab()); }
};

// The window-system queue of a worker thread.
thread_local HAB workerHab = 0;
// Thread-local, so that load threads running side by side keep separate handles. threadBegin sets
// the pair and threadEnd clears it.
thread_local HMQ workerHmq = 0;

// Finds the client again from its slot numbers at each notice instead of keeping a handle, because
// a window can close while its file is loading. The callers take 0 as "nobody to tell".
HWND EditClient(LONG slot, LONG eWnd) {
    EditWindow* w = EditWindowAt(MainWindowAt(slot), eWnd);
    return w ? w->hWndClient : 0;
}

}  // namespace

void ApplySettingsToEngine() {
    const quillpad::SettingsRecord& s = quillpad::Settings();
    // Runs before the two assignments to e, so the bounded values stand whatever this call writes
    // to that record.
    ApplyEditorSettings();
    // The window side's bounds of the margin and the line length hold for
    // the engine too.
    EngineSettings& e = ::Settings();
    // e is the engine's record from ::Settings(); s above is the separate one from
    // quillpad::Settings().
    e.MaxLineLen = MaxLineLenSetting();
    e.LeftMargin = LeftMarginSetting();
    qp::LoadOptions& o = qp::LoadThreadOptions();
    // An unset or negative limit becomes 5 MB, while a setting of 20 stays 20.
    o.maxFileSizeMB = s.MaxFileSize > 0 ? s.MaxFileSize : 5;
    o.lineEndLF = s.LineEndLF != 0;
    o.nullAsSpace = s.NullAsSpace != 0;
    o.autoLock = s.AutoLock != 0;
    // Comes from the editor's state flags, unlike its neighbours, which are read from the settings
    // record.
    o.hexStart = Editor().flags.OpenHex != 0;
    o.openEdit = s.OpenEdit != 0;
    o.statusHint = nullptr;
    // Find and replace: the options and histories of "QUILLPAD.INI" (kept
    // there, so that they are saved with the settings) and the word
    // separators.
    quillpad::IniSettings& ini = quillpad::Ini();
    // Addresses are handed over, not copies, so these members of the Ini() record must stay where
    // they are while find and replace use them.
    qp::InstallFindRecords(&ini.findSettings, &ini.findList, &ini.replaceList);
    qp::SetSeparators(ini.separators, sizeof ini.separators);
    // The painter draws with the font and the colours of the records in use.
    PaintEnvironment paint;
    paint.settings = &quillpad::Settings();
    paint.colors = ini.colors;
    paint.processCodePage = Editor().ProcessCodePage;
    paint.writeErrorLog = [](const std::string& text) { quillpad::WriteErrorLog(text); };
    InstallPaintEnvironment(paint);
    ApplySaveSettings();
}

void InstallEngineBridge() {
    // Static because SetWindowServices receives its address and the engine calls through it long
    // after this function has returned.
    static EditorWindowServices services;
    SetWindowServices(&services);
    InstallSaveBridge();
    CreateSearchSemaphore();
    qp::SetSearchDialogModule(Editor().hmodEditor);
    qp::LoadNotices& n = qp::LoadThreadNotices();
    // Runs on the load thread itself. A thread needs its own anchor block and message queue before
    // it can send window messages, as the display notice does, or show a box.
    n.threadBegin = [] {
        workerHab = WinInitialize(0);
        workerHmq = WinCreateMsgQueue(workerHab, 512);
    };
    // Undoes threadBegin in reverse order, the queue before the anchor block it was made with. The
    // tests cover a start that failed halfway.
    n.threadEnd = [] {
        if (workerHmq) WinDestroyMsgQueue(workerHmq);
        if (workerHab) WinTerminate(workerHab);
        workerHab = 0;
        workerHmq = 0;
    };
    // Sent, not posted: the load thread stands still until the edit window has dealt with buffer
    // b.
    n.display = [](LONG m, LONG e, LONG b) {
        if (HWND client = EditClient(m, e)) WinSendMsg(client, WM_QP_DISPLAY, MPFROMLONG(b), MPVOID);
    };
    // Posted, because closing may ask the user about unsaved text and the load thread must not
    // wait for that.
    n.closeMain = [](LONG m) {
        if (MainWindow* w = MainWindowAt(m)) WinPostMsg(w->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
    };
    n.closeEditWindow = [](LONG m, LONG e) {
        if (EditWindow* w = EditWindowAt(MainWindowAt(m), e)) WinPostMsg(w->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
    };
    // The box comes first and the close request for buffer b is queued when it returns, so the
    // buffer is still there while the user reads. Without a main window the box is shown with no
    // owner and nothing is closed.
    n.loadError = [](LONG m, LONG e, LONG b, const std::string& title, const std::string& text) {
        MainWindow* w = MainWindowAt(m);
        ShowMessageDialog(w, e, w ? w->hWndFrame : 0, title, text, 0, kButtonsOk);
        if (w) WinPostMsg(w->hWndClient, WM_QP_CLOSEBUFFER, MPFROMLONG(b), MPVOID);
    };
    // The notice names no edit window, so the box is attached to the main window's current one.
    n.tell = [](LONG m, const std::string& title, const std::string& text) {
        MainWindow* w = MainWindowAt(m);
        ShowMessageDialog(w, w ? w->EWnd : 0, w ? w->hWndFrame : 0, title, text, 0, kButtonsOk);
    };
    n.codePage = [](const std::string& name) -> USHORT { return GetCodePageValue(name.c_str()); };
    // With MultiMode on, the edit window gets its own title. The main title follows the file when
    // a single file or a new window is being loaded, or when MultiWnd is off; otherwise it is left
    // alone.
    n.titles = [](LONG m, LONG e, LONG b, const std::string& name) {
        MainWindow* w = MainWindowAt(m);
        if (!w) return;
        if (w->MultiMode) SetEditWindowTitle(w->EditWnds[e], m, e, b, name.c_str());
        const Main* main = MainObject();
        if ((main && (main->LoadingOneFile || main->NewWnd)) || !quillpad::Settings().MultiWnd) SetMainTitle(w, name.c_str());
    };
    // Just the edit window number is given, so the request goes to the main window that is active
    // now (AMwnd).
    n.postLoadRequest = [](LONG e) {
        const Main* main = MainObject();
        if (HWND client = main ? EditClient(main->AMwnd, e) : 0) WinPostMsg(client, WM_QP_LOADFILE, MPVOID, MPVOID);
    };
    // The first copy of the settings; later changes repeat this call alone, without installing the
    // services again.
    ApplySettingsToEngine();
}
