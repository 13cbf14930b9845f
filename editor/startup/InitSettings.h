// The settings at each first start of the editor: the defaults, the records
// of "QUILLPAD.INI" over them, and the editor-wide semaphores that the
// load, find and autosave code wait on.
#pragma once
#include "editor/startup/IniFile.h"
#include "editor/records/Main.h"

namespace quillpad {

// Defaults, then the file (FirstRun when it is missing), then the
// semaphores; the edit-switch table of the records points at the settings'
// EditOptions from here on. Returns 1.
int InitSettings(Main* main, const IniContext& ctx);

// Closes what InitSettings made (at close-down).
void FreeSettingsSemaphores(Main* main);

}  // namespace quillpad
