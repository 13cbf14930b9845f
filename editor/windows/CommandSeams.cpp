// The hand-over of commands to the three executors, the translation of a
// key exactly once on its way to the edit client, and the main window's
// menu commands that reach an executor.
#include "CommandSeams.h"

#include "AboutBox.h"
#include "BuffersDialog.h"
#include "EditWindows.h"
#include "EditorBoxes.h"
#include "EditorState.h"
#include "EngineBridge.h"
#include "FileDialogs.h"
#include "LineMarks.h"
#include "MainWindows.h"
#include "QuerySave.h"
#include "SaveFile.h"
#include "exec/EditExecutor.h"

CommandExecutors& Executors() {
    static CommandExecutors executors;
    return executors;
}

BOOL DoWindowCommand(MainWindow* main, LONG command) {
    if (Executors().windowCommand) return Executors().windowCommand(main, command);
    if (!main) return FALSE;
    switch (command) {
    case 978: return OpenNewFile(main, main->MainWnd) >= 0;  // NewFile
    case 998:                                                 // CloseAndExit
    case 999: return WinPostMsg(main->hWndFrame, WM_CLOSE, MPVOID, MPVOID);  // Close
    case 1018: return SaveBufferAs(main, main->EWnd);        // SaveAs
    case 940: return OpenBuffersDialog(main) != 0;            // BufferOptions: the buffers dialog
    case 981:                                                 // OpenFile: without the file manager, Load File(s)
        if (!quillpad::Editor().hwndManager) return LoadFilesDialog(main) == DID_OK;
        [[fallthrough]];
    case 942:                                                 // Tarnwell
        if (HWND manager = quillpad::Editor().hwndManager) return WinSetActiveWindow(HWND_DESKTOP, manager);
        return FALSE;
    default: return FALSE;
    }
}

void RunCommand(MainWindow* main, EditCursor* cur, LONG command, LONG key, LONG character) {
    if (command > 900) {
        DoWindowCommand(main, command);
    } else if (command >= 713) {
        if (cur) DoTextCommand(cur, command);
    } else if (cur && !(character & 0x1000)) {
        DoEditCommand(cur, command, 0, key, character);
    }
}

namespace {

// The translation the edit frame made of the key in the queue, for the
// edit client to use instead of translating the key a second time.
struct TranslatedKey {
    bool valid = false;
    HWND client = 0;
    MPARAM mp1 = nullptr, mp2 = nullptr;
    LONG command = -1, key = 0, character = 0;
};
TranslatedKey pending;  // the editor's thread only

quillpad::KeyTarget TargetOf(const EditWindow* current) {
    quillpad::KeyTarget t;
    t.hasActiveEdit = current != nullptr;
    t.waitsForLiteral = current && current->DeadKeyPending;
    return t;
}

}  // namespace

bool IsLoneModifier(MPARAM mp1, MPARAM mp2) {
    if (!(SHORT1FROMMP(mp1) & KC_VIRTUALKEY)) return false;
    switch (SHORT2FROMMP(mp2)) {
    case VK_SHIFT: case VK_CTRL: case VK_ALT: case VK_ALTGRAF: case VK_CAPSLOCK: case VK_NUMLOCK: case VK_SCRLLOCK:
        return true;
    default: return false;
    }
}

LONG TranslateKey(MainWindow*, EditWindow* current, MPARAM mp1, MPARAM mp2, LONG* key, LONG* character) {
    int32_t k = 0, c = 0;
    LONG command = quillpad::Keys().KeyToCommand(TargetOf(current), ULONG(LONGFROMMP(mp1)), ULONG(LONGFROMMP(mp2)), &k, &c);
    *key = k;
    *character = c;
    return command;
}

LONG FrameTranslateKey(MainWindow* main, EditWindow* wnd, HWND client, MPARAM mp1, MPARAM mp2) {
    pending.valid = true;
    pending.client = client;
    pending.mp1 = mp1;
    pending.mp2 = mp2;
    pending.command = TranslateKey(main, wnd, mp1, mp2, &pending.key, &pending.character);
    return pending.command;
}

LONG ClientTranslateKey(MainWindow* main, EditWindow* wnd, HWND client, MPARAM mp1, MPARAM mp2, LONG* key,
                        LONG* character) {
    if (pending.valid && pending.client == client && pending.mp1 == mp1 && pending.mp2 == mp2) {
        pending.valid = false;
        *key = pending.key;
        *character = pending.character;
        return pending.command;
    }
    pending.valid = false;
    return TranslateKey(main, wnd, mp1, mp2, key, character);
}

LONG QuerySaveBuffer(EditBuffer* buf, LONG eWnd) { return qp::QuerySaveBuffer(buf, eWnd); }

BOOL SaveBufferFile(EditBuffer* buf, const char* name) { return buf && name ? qp::SaveFile(buf, name, 0) : FALSE; }

namespace {

// The menu items of the bars that stand for an editor command.
struct MenuCommand {
    USHORT menu, command;
};
constexpr MenuCommand kMenuCommands[] = {
    {1302, 978}, {1323, 999}, {1328, 998}, {1136, 942}, {1412, 684}, {1414, 686}, {1416, 688},
    {1420, 690}, {1418, 604}, {1422, 692}, {1572, 648}, {1574, 650}, {1440, 714}, {1466, 716},
};

constexpr USHORT kAboutMenuItem = 2422;  // Help menu "~About..."

}  // namespace

MRESULT OnMainCommand(MainWindow* main, HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT id = SHORT1FROMMP(mp1);
    EditCursor* cur = main->LaidOut && EditWindowAt(main, main->EWnd) ? main->EditCursors[main->EWnd] : nullptr;
    for (const MenuCommand& mc : kMenuCommands)
        if (mc.menu == id) {
            RunCommand(main, cur, mc.command, 0, 0);
            return 0;
        }
    if (id == kAboutMenuItem) {
        OpenAboutBox(main);
        return 0;
    }
    return WinDefWindowProc(hwnd, WM_COMMAND, mp1, mp2);
}
