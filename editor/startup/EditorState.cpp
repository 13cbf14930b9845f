/*
 * Holds the editor-wide records as function-local statics, each built on its first use, so other
 * code can reach them whatever the order in which source files are initialised. EditorSettings()
 * hands out the settings inside the Ini() record, not a copy.
 */
#include "editor/startup/EditorState.h"
#include "editor/startup/EditorSettings.h"
#include "editor/records/Main.h"

namespace quillpad {

EditorState& Editor() {
    static EditorState state;
    return state;
}

IniSettings& Ini() {
    // The settings have their defaults before the start reads the file.
    static IniSettings ini = [] {
        IniSettings defaults;
        defaults.settings = DefaultSettings(false);
        return defaults;
    }();
    return ini;
}

SettingsRecord& EditorSettings() { return Ini().settings; }

KeyBindings& Keys() {
    static KeyBindings keys;
    return keys;
}

void ClearEditorState() {
    EditorState& e = Editor();
    e.tw = nullptr;
    e.TWFirst = 0;
    e.hmodEditor = e.hmodCore = 0;
    e.hwndManager = 0;
    e.hevEditorClosed = 0;
    e.ini = nullptr;
    e.wnd = nullptr;
    e.app = nullptr;
    e.StartDir.clear();
    e.IniDir.clear();
    {
        // The file list is cleared under the window-table lock, held for this step only.
        std::lock_guard tables(WindowTablesLock());
        e.FileList.clear();
    }
    e.flags = StartFlags{};
    for (auto& t : e.WndTitles) t[0] = 0;
    e.ThreadCount = 0;
    e.ProcessCodePage = 0;
    e.DebugOn = 0;
    e.TrapFlag = 0;
    e.PMFault = 0;
    IniSettings& ini = Ini();
    // Only the first row of each list is emptied; later rows keep their bytes.
    ini.lastList[0][0] = 0;
    ini.findList[0][0] = 0;
    ini.replaceList[0][0] = 0;
}

}  // namespace quillpad
