// The editor's one settings record in memory: read from "QUILLPAD.INI" at
// the start, changed by the commands and the options, written back at the
// end. The same record as Settings() of EditorState.h (the settings of the
// INI records). The engine's and the executors' own settings are copies
// filled from it (ApplyEditorSettings of the text-command executor).
#pragma once
#include "editor/startup/SettingsRecord.h"

namespace quillpad {

// The record; the defaults of a first start until the start-up fills it.
// Used on the editor's thread only.
SettingsRecord& EditorSettings();

}  // namespace quillpad
