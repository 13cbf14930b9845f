// The editor's real dialogs behind the questions the engine's operations
// and the text commands put (the save, reflow, sort and translation
// questions, the message dialog, the small dialogs, the file names and the
// code-page table). The engine's drivers keep their scripted answers for
// engine tests; a running editor answers with the dialogs of this folder.
#pragma once

// Puts the dialogs behind the engine's question seams (each start does).
void InstallEditorDialogs();
