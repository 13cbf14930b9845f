// The engine's smallest world with both executors, scripted dialog answers
// and a temporary folder: what the text-command tests work in.
#pragma once
#include <unistd.h>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/startup/EditorSettings.h"
#include "tests/editor/engine/EngineFixture.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/engine/exec/Macro.h"
#include "editor/engine/exec/TextExecutor.h"
#include "tests/editor/engine/ScriptedDialogs.h"
#include "editor/engine/TextOperations.h"
#include "os2/doscalls.h"
#include "os2/dosfiles.h"

// Most of what the executors use is global: settings, workers, dialogs, hooks and the macro. The
// constructor sets it to a known state after the engine's world stands, and the destructor takes
// back what points into this object. Two of these worlds alive at once would overwrite each other.
struct TextWorld : EngineWorld {
    ScriptedDialogs dialogs;
    std::string dir;
    static constexpr HWND kClient = 100;

    explicit TextWorld(LONG slot = 0) : EngineWorld(slot) {
        DeadKeyState = 0;
        ExecHooks() = ExecutorHooks{};
        ResetMacro();
        // The defaults are set first and adjusted next, and ApplyEditorSettings passes the
        // finished record on to the engine. A test that changes a setting later writes to the
        // record directly.
        quillpad::EditorSettings() = quillpad::DefaultSettings(false);
        quillpad::EditorSettings().SaveBak = 0;
        ApplyEditorSettings();
        // Empties the worker table, so a stub from an earlier test cannot answer here. Tests
        // install the ones they need after this.
        Workers() = TextWorkers{};
        SetEditorDialogs(&dialogs);
        SetEditorQuestions(&dialogs);
        InitialFindText().clear();
        main.HexViews[0] = nullptr;
        window.hWndClient = kClient;
        services.SetWindowAlive(kClient, true);
        char tmpl[] = "/tmp/qp_text_XXXXXX";
        // mkdtemp writes the final name into the array, so it must be writable. If it fails, dir
        // stays empty and the destructor removes nothing.
        if (mkdtemp(tmpl)) dir = tmpl;
    }
    ~TextWorld() {
        // A replay still running is stopped while the dialogs are in place; they are detached
        // after that.
        StopMacroReplay(nullptr);
        ResetMacro();
        SetEditorDialogs(nullptr);
        SetEditorQuestions(nullptr);
        Workers() = TextWorkers{};
        // The world owns a hex view that a command has put into the slot. An empty slot is
        // harmless here.
        delete main.HexViews[0];
        main.HexViews[0] = nullptr;
        qp::Release(cursor.ColumnData);
        cursor.ColumnData = nullptr;
        // A handle of 0 means no open file. The file is closed before its folder is removed.
        if (buffer->hFile) DosClose(buffer->hFile);
        buffer->hFile = 0;
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    LONG Cmd(LONG command) { return DoTextCommand(&cursor, command); }
    LONG Edit(LONG command, LONG key = 0, LONG character = 0) { return DoEditCommand(&cursor, command, 0, key, character); }
    void Type(const std::string& text) {
        // The cast keeps characters from 0x80 up positive where char is signed: 0xE9 arrives as
        // 233 and not as -23.
        for (char c : text) Edit(kTypedChar, static_cast<BYTE>(c), static_cast<BYTE>(c));
    }

    // A stream block [from, to).
    void Mark(LONG from, LONG to) {
        // A stream block needs column blocking off. Each end is visited so that the engine works
        // out its line and column, and the cursor stays at the end of the block.
        OptionsOf(&cursor).ColumnBlocking = 0;
        GoToOffset(&cursor, from, 0, 1);
        cursor.BlockBegin = {cursor.CursorColumn, cursor.CursorLine, from};
        GoToOffset(&cursor, to, 0, 1);
        cursor.BlockEnd = {cursor.CursorColumn, cursor.CursorLine, to};
    }
    // A column block from line l1, column c1 to line l2, column c2.
    void MarkColumns(LONG l1, LONG c1, LONG l2, LONG c2) {
        OptionsOf(&cursor).ColumnBlocking = 1;
        // The columns are stored as given, and OffsetAt supplies the matching offsets. It moves
        // the cursor, which ends at the second corner.
        cursor.BlockBegin = {c1, l1, OffsetAt(l1, c1)};
        cursor.BlockEnd = {c2, l2, OffsetAt(l2, c2)};
    }
    LONG OffsetAt(LONG line, LONG column) {
        GoToLine(&cursor, line, 0);
        cursor.CursorColumn = column;
        ColumnToOffset(&cursor, kSnapColumn);
        return cursor.CursorOffset;
    }
    // The cursor to a line and column.
    void At(LONG line, LONG column) {
        GoToLine(&cursor, line, 0);
        cursor.CursorColumn = column;
        ColumnToOffset(&cursor, kSnapColumn);
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Compares the beginning of each recorded question, so a test can name the title and leave out
    // the rest of a long message.
    bool Asked(const std::string& prefix) const {
        for (const std::string& a : dialogs.asked)
            if (a.rfind(prefix, 0) == 0) return true;
        return false;
    }
};
