// A running editor for tests: the file manager's blocks, an editor thread
// with its object window (a PM test thread), the library bound to its
// module handle, and a start through the real StartEditor. Boxes are
// answered by the test and recorded.
#pragma once
#include <gtest/gtest.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>
#include "editor/windows/CloseWindows.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/IniFile.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/windows/MainWindows.h"
#include "os2/pm/testkit/PmTestKit.h"
#include "editor/startup/launch/StartEditor.h"
#include "editor/engine/TextStore.h"
#include "os2.h"
#include "os2/internal/DriveTable.h"
#include "tarncore/tarncore.h"

namespace qptest {

struct Box {
    std::string caption, text;
};

class EditorSession {
public:
    EditorSession() {
        char tmpl[] = "/tmp/qp_session_XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "";
        *ini = {}; *app = {}; *wnd = {}; *flag = {}; *tw = {};
        ini->cb = sizeof(IniData);
        ini->ulCheckValue = kTwIniCheckValue;
        app->cb = sizeof(AppData);
        wnd->cb = sizeof(WndData);
        flag->cb = sizeof(FlagData);
        tw->pIniData = TwBlockRef(ini.get());
        tw->pAppData = TwBlockRef(app.get());
        tw->pWndData = TwBlockRef(wnd.get());
        char failed[260] = {};
        DosLoadModule(failed, sizeof failed, "QUILLPAD", &tw->hmodEditor);
        DosLoadModule(failed, sizeof failed, "TARNCORE", &tw->hmodCore);
        BoxHook() = [this](const std::string& caption, const std::string& text, ULONG) {
            std::lock_guard lock(boxLock);
            boxes.push_back({caption, text});
            return answer;
        };
        objEditor = pm.Run([] {
            WinRegisterClass(0, "QpTestObjEditor", ObjEditorProc, 0, 0);
            return WinCreateWindow(HWND_OBJECT, "QpTestObjEditor", "ObjEditor", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr,
                                   nullptr);
        });
        wnd->hwndObjEditor = objEditor;
        SetGlobalVars(tw.get());
        // The defaults, but without autosave: its thread keeps a queue that
        // never waits for messages, so the desktop would never be idle. The
        // autosave tests switch it on again.
        Prefs([](quillpad::SettingsRecord&) {});
    }
    ~EditorSession() {
        // The last key of a test may still be on its way: the close is not
        // to run inside its command (a sent message is answered there).
        os2::pmtest::WaitIdle(std::chrono::seconds(5));
        pm.Run([] { CloseQuillpad(nullptr); });
        os2::pmtest::WaitUntil([] { return quillpad::Editor().ThreadCount.load() == 0; });
        BoxHook() = nullptr;
        FileDialogHook() = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A file in the session's folder; returns its drive path.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
        return Drive(name);
    }
    std::string Drive(const std::string& name) const { return os2::DrivePathOf(dir + "/" + name); }

    // Writes "QUILLPAD.INI" with the defaults (autosave off) changed by
    // `change`, for the first start to read.
    template <class F> void Prefs(F change) {
        quillpad::IniSettings ini;
        quillpad::InitIniSettings(ini, false);
        ini.settings.AutoSave = 0;
        change(ini.settings);
        quillpad::IniContext ctx;
        ctx.iniDir = os2::DrivePathOf(dir);
        ASSERT_TRUE(quillpad::WriteIniSettings(ctx, ini));
    }

    // Starts the editor (or opens more files in it) with an argument text,
    // and waits for the desktop to be idle unless told not to (with
    // autosave on it never is).
    void Start(const std::string& args, bool waitIdle = true) {
        std::string startDir = os2::DrivePathOf(StartFolder());
        std::string iniDir = os2::DrivePathOf(dir);
        pm.Run([&] { StartEditor(startDir.c_str(), iniDir.c_str(), args.c_str()); });
        if (waitIdle) os2::pmtest::WaitIdle();
    }

    // The editor's start folder of this session, made at the first call:
    // the default key file and the help library, as beside the library.
    const std::string& StartFolder() {
        if (startFolder.empty()) {
            startFolder = dir + "/start";
            std::filesystem::create_directories(startFolder);
            std::filesystem::copy_file(QUILLPAD_DEFAULT_KBD, startFolder + "/QUILLPAD.KBD");
#ifdef QUILLPAD_BUILT_HELP
            if (std::filesystem::exists(QUILLPAD_BUILT_HELP))
                std::filesystem::copy_file(QUILLPAD_BUILT_HELP, startFolder + "/QUILLPAD.HLP");
#endif
        }
        return startFolder;
    }
    std::string startFolder;  // set before the first start to use another one

    MainWindow* MainAt(LONG slot) { return MainWindowAt(slot); }
    EditWindow* Edit(LONG slot, LONG e) { return EditWindowAt(MainAt(slot), e); }
    EditBuffer* Buffer(LONG slot, LONG b) { return BufferAt(MainAt(slot), b); }
    EditCursor* Cursor(LONG slot, LONG e) {
        MainWindow* m = MainAt(slot);
        return m ? m->EditCursors[e] : nullptr;
    }
    std::string Text(LONG slot, LONG b) {
        return pm.Run([&] {
            EditBuffer* buf = Buffer(slot, b);
            std::string s(buf ? size_t(buf->TextLen) : 0, '\0');
            if (buf && buf->TextLen) CopyTextOut(buf, 0, buf->TextLen, s.data());
            return s;
        });
    }
    // Gives the edit client the focus and waits for the queues to settle.
    void Focus(LONG slot, LONG e) {
        pm.Run([&] {
            if (EditWindow* w = Edit(slot, e)) WinSetActiveWindow(HWND_DESKTOP, w->hWndFrame);
            if (EditWindow* w = Edit(slot, e)) WinSetFocus(HWND_DESKTOP, w->hWndClient);
        });
        os2::pmtest::WaitIdle();
    }
    std::vector<Box> Boxes() {
        std::lock_guard lock(boxLock);
        return boxes;
    }
    bool SawBox(const std::string& caption) {
        for (const Box& b : Boxes())
            if (b.caption == caption) return true;
        return false;
    }

    os2::pmtest::PmThread pm;
    std::string dir;
    std::unique_ptr<IniData> ini = std::make_unique<IniData>();
    std::unique_ptr<AppData> app = std::make_unique<AppData>();
    std::unique_ptr<WndData> wnd = std::make_unique<WndData>();
    std::unique_ptr<FlagData> flag = std::make_unique<FlagData>();
    std::unique_ptr<TWData> tw = std::make_unique<TWData>();
    HWND objEditor = 0;
    ULONG answer = MBID_CANCEL;
    std::mutex boxLock;
    std::vector<Box> boxes;

    // WM_CLOSE posts that reached the object window (the editor's end).
    static inline std::atomic<int> objEditorCloses{0};

private:
    static MRESULT EXPENTRY ObjEditorProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg == WM_CLOSE) {
            ++objEditorCloses;
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
};

// Holds every load thread after its first block until released: the test
// sees `reading` once a load is under way. The hold ends with the object.
struct HeldLoad {
    HeldLoad() {
        DosCreateEventSem(nullptr, &release, 0, FALSE);
        qp::LoadThreadOptions().onBlock = [this](LONG) {
            reading = true;
            DosWaitEventSem(release, 20000);
        };
    }
    ~HeldLoad() {
        Release();
        qp::LoadThreadOptions().onBlock = nullptr;
        os2::pmtest::WaitUntil([] { return quillpad::Editor().ThreadCount.load() == 0; });
        DosCloseEventSem(release);
    }
    void Release() { DosPostEventSem(release); }
    HEV release = 0;
    std::atomic<bool> reading{false};
};

// The editor's thread ends with the editor (WM_QUIT), as the file
// manager's does: the next start runs on a new thread, as there.
struct NextEditorThread {
    explicit NextEditorThread(EditorSession& session) : s(session) {
        s.wnd->hwndObjEditor = pm.Run([] {
            WinRegisterClass(0, "QpTestNextObjEditor", WinDefWindowProc, 0, 0);
            return WinCreateWindow(HWND_OBJECT, "QpTestNextObjEditor", "ObjEditor", 0, 0, 0, 0, 0, 0, HWND_TOP, 0,
                                   nullptr, nullptr);
        });
    }
    ~NextEditorThread() {
        os2::pmtest::WaitIdle(std::chrono::seconds(5));
        pm.Run([] { CloseQuillpad(nullptr); });
    }
    void Start(const std::string& args) {
        std::string startDir = os2::DrivePathOf(std::filesystem::path(QUILLPAD_DEFAULT_KBD).parent_path().string());
        std::string iniDir = os2::DrivePathOf(s.dir);
        pm.Run([&] { StartEditor(startDir.c_str(), iniDir.c_str(), args.c_str()); });
        os2::pmtest::WaitIdle();
    }
    EditorSession& s;
    os2::pmtest::PmThread pm;
};

}  // namespace qptest
