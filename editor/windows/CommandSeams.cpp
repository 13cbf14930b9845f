// The hand-over of commands to the three executors, the translation of a
// key exactly once on its way to the edit client, and the main window's
// menu commands that reach an executor.
#include "editor/windows/CommandSeams.h"

#include "editor/dialogs/BuffersDialog.h"
#include "editor/windows/EditWindows.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/engine/LineMarks.h"
#include "editor/windows/MainCommands.h"
#include "editor/windows/MainWindows.h"
#include "editor/engine/save/QuerySave.h"
#include "editor/engine/save/SaveFile.h"
#include "editor/windows/WindowArrange.h"
#include "editor/records/CommandIds.h"
#include "editor/engine/exec/EditExecutor.h"

// Sends each command to one of three executors according to its number, and turns keys into
// commands. RunCommand picks the executor; window commands pass through DoWindowCommand, which
// prefers a handler installed in the shared executor table. A key reaches the edit frame first,
// which translates it and keeps the result, and the edit client then takes that result instead of
// translating again. The kept result is a single shared slot, so both steps must run on the
// editor's thread. The table is created on first use and handed out by reference, so a change made
// by one caller holds for all.
CommandExecutors& Executors() {
    static CommandExecutors executors;
    return executors;
}

BOOL DoWindowCommand(MainWindow* main, LONG command) {
    // An installed handler takes every window command and also gets a null main; the checks below
    // apply only without one.
    if (Executors().windowCommand) return Executors().windowCommand(main, command);
    if (!main) return FALSE;
    // Arranging, attaching and detaching are the placement code's.
    if (!main->MultiMode && command >= kFullStackBuffers && command <= kAttachAllBuffers)
        return ExecuteWindowCommand(main, command);
    switch (command) {
    case kCascadeWindows: CascadeMainWindows(main); return TRUE;
    case kStackWindows: StackMainWindows(main); return TRUE;
    case kFullStackBuffers: FullStackEditWindows(main); return TRUE;
    case kCascadeBuffers: CascadeEditWindows(main); return TRUE;
    case kStackBuffers: StackEditWindows(main); return TRUE;
    case kTileBuffers: TileEditWindows(main); return TRUE;
    case kMinimizeBuffers: MinimizeEditWindows(main); return TRUE;
    case kRestoreWindows: ToggleRestoreEditWindows(main); return TRUE;
    case kToggleDetachBuffer:
        // The window's present state decides the direction. With no current edit window nothing
        // happens, yet the command counts as handled.
        if (EditWindow* w = EditWindowAt(main, main->EWnd)) {
            if (w->Detached) AttachEditWindow(main, main->EWnd, FALSE);
            else DetachEditWindow(main, main->EWnd, FALSE);
        }
        return TRUE;
    case kDetachAllBuffers: DetachAllEditWindows(main); return TRUE;
    case kAttachAllBuffers: AttachAllEditWindows(main); return TRUE;
    default: break;
    }
    return ExecuteWindowCommand(main, command);
}

void RunCommand(MainWindow* main, EditCursor* cur, LONG command, LONG key, LONG character) {
    // The bounds are easy to shift by one: 901 is a window command, 900 and 713 are text commands,
    // and 712 is an edit command. Text and edit commands are dropped without a cursor.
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

// The virtual key in mp2 has meaning only when KC_VIRTUALKEY is set, so the flag is tested first.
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

// Overwrites whatever was kept before, so just the latest key is remembered, together with the
// client and both parameters that identify it.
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
    // Client and both parameters must match, or the result belongs to another key.
    if (pending.valid && pending.client == client && pending.mp1 == mp1 && pending.mp2 == mp2) {
        // The result is used up at once. A repeated key can carry identical parameters and must be
        // translated anew.
        pending.valid = false;
        *key = pending.key;
        *character = pending.character;
        return pending.command;
    }
    // A result that does not match is stale and is dropped, so it cannot be taken for a later key.
    pending.valid = false;
    return TranslateKey(main, wnd, mp1, mp2, key, character);
}

LONG QuerySaveBuffer(EditBuffer* buf, LONG eWnd) { return qp::QuerySaveBuffer(buf, eWnd); }

// A missing buffer or name gives FALSE without reaching the save code.
BOOL SaveBufferFile(EditBuffer* buf, const char* name) { return buf && name ? qp::SaveFile(buf, name, 0) : FALSE; }
