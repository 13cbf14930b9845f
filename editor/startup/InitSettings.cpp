/*
 * Prepares the Ini() record and the semaphores for a start; FreeSettingsSemaphores undoes the
 * semaphore part. Defaults are laid down before the file is read, since the read leaves them where
 * a key is missing.
 */
#include "editor/startup/InitSettings.h"

#include <cstring>
#include "editor/startup/EditorState.h"
#include "os2.h"
#include "editor/records/EditOptions.h"

namespace quillpad {
namespace {

void MakeSem(HEV* hev) {
    if (*hev) {
        ULONG posts = 0;
        // A semaphore kept from an earlier start is reset and reused, so its handle stays valid
        // for code that holds it.
        DosResetEventSem(*hev, &posts);
        return;
    }
    DosCreateEventSem(nullptr, hev, 0, FALSE);
}

void CloseSem(HEV* hev) {
    if (*hev) DosCloseEventSem(*hev);
    *hev = 0;
}

}  // namespace

int InitSettings(Main* main, const IniContext& ctx) {
    Keys().ResetSequence();
    EditorState& e = Editor();
    const bool colorSwitch = e.ini && e.ini->fOwnColors;
    IniSettings& ini = Ini();
    InitIniSettings(ini, colorSwitch);
    std::strcpy(ini.settings.KeyFileName, "QUILLPAD.KBD");
    for (EditOptions& o : ini.editOptions) o.FileName[0] = 0;
    e.FirstRun = ReadIniSettings(ctx, ini) ? 0 : 1;
    // Repeated because ReadIniSettings returns early, without this step, when there is no file or
    // it cannot be opened.
    SanitizeIniSettings(ini);
    SetEditOptionsTable(ini.editOptions);
    if (main) MakeSem(&main->hevAutoSave);
    MakeSem(&e.hevAutosaveEnded);
    MakeSem(&e.hevLoadBusy);
    MakeSem(&e.hevPause);
    if (main) main->AutoSaveEnabled = 0;
    ini.settings.PageOverlap = 2;
    return 1;
}

void FreeSettingsSemaphores(Main* main) {
    EditorState& e = Editor();
    if (main) CloseSem(&main->hevAutoSave);
    CloseSem(&e.hevAutosaveEnded);
    CloseSem(&e.hevLoadBusy);
    CloseSem(&e.hevPause);
}

}  // namespace quillpad
