// The engine's smallest world with the executor's process-wide state reset.
#pragma once
#include "editor/engine/exec/EditExecutor.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/exec/TextExecutor.h"
#include "tests/editor/engine/EngineFixture.h"

// Every world starts from the same process-wide state, so a test may change settings, hooks or the
// macro and leave them so.
struct ExecWorld : EngineWorld {
    explicit ExecWorld(LONG slot = 0) : EngineWorld(slot) {
        DeadKeyState = 0;
        ExecSettings() = ExecutorSettings{};
        ExecHooks() = ExecutorHooks{};
        ResetMacro();
        quillpad::EditorSettings() = quillpad::DefaultSettings(false);
        ApplyEditorSettings();
        // Set after ApplyEditorSettings, so the engine settings are the plain defaults whatever
        // that call wrote there.
        Settings() = EngineSettings{};
        main.HexViews[0] = &hex;
    }
    LONG Do(LONG command, LONG key = 0, LONG character = 0) {
        return DoEditCommand(&cursor, command, 0, key, character);
    }
    void Type(const std::string& text) {
        // The cast through BYTE keeps characters from 0x80 up from turning negative.
        for (char c : text) Do(kTypedChar, static_cast<BYTE>(c), static_cast<BYTE>(c));
    }
    // Leaves the cursor at the end of the block; tests that need it elsewhere move it afterwards.
    void Mark(LONG from, LONG to) {
        GoToOffset(&cursor, from, 0, 1);
        cursor.BlockBegin = {cursor.CursorColumn, cursor.CursorLine, from};
        GoToOffset(&cursor, to, 0, 1);
        cursor.BlockEnd = {cursor.CursorColumn, cursor.CursorLine, to};
    }
};
