// The ".bak" backup of a saved file and the ".bakold" that holds the older
// backup while it is made.
#include <cstring>
#include "editor/engine/save/EditorLogs.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/save/FileNames.h"
#include "editor/engine/save/SaveFile.h"
#include "editor/engine/WindowServices.h"
#include "os2.h"

namespace qp {
namespace {

// False means that the query failed for whatever reason, not only that the name is missing; rcOut
// passes on the code behind the answer.
bool Exists(const std::string& name, APIRET* rcOut = nullptr) {
    FILESTATUS3 status{};
    APIRET rc = DosQueryPathInfo(name.c_str(), FIL_STANDARD, &status, sizeof status);
    if (rcOut) *rcOut = rc;
    return rc == NO_ERROR;
}

} // namespace

// With a.txt, a.bak and no obstacle, a.bak becomes a.bakold and a.txt becomes a.bak, so done goes
// 0, 1, 3. A null buffer, the two special slots and drag texts return early with stage 0, which
// tells the caller that nothing moved.
APIRET SaveBackupFile(EditBuffer* buf, const std::string& name, int* stage) {
    if (stage) *stage = 0;
    if (!buf || buf->mWnd == kCollectorSlot || buf->mWnd == kClipboardSlot || NameContains(name, "QP_DRAG.TXT"))
        return NO_ERROR;
    if (!Settings().SaveBak || !buf->FileOnDisk) return NO_ERROR;
    if (DebugOn()) WriteDebugLog(Format("SaveBackupFile entry: [%s]  hFile[%X]", name.c_str(), static_cast<unsigned>(buf->hFile)));
    // A file opened against writing cannot be moved to another name.
    bool ownLock = buf->Locked && buf->hFile && SameFileName(name, buf->FileName);
    if (ownLock && DosClose(buf->hFile) == NO_ERROR) buf->hFile = 0;
    std::string backup = BackupNameOf(name), old = OldBackupNameOf(name);
    // Of the two backup names ".bakold" is the longer by three characters, so this one check
    // covers both before any file is moved.
    if (old.size() >= static_cast<size_t>(CCHMAXPATH)) return ERROR_FILENAME_EXCED_RANGE;
    int done = 0;
    APIRET rc = NO_ERROR;
    APIRET query = NO_ERROR;
    bool haveBackup = Exists(backup, &query);
    if (DebugOn()) WriteDebugLog(Format("Check existing bak:  NewName[%s]  rc[%u]", backup.c_str(), static_cast<unsigned>(query)));
    if (haveBackup) {
        // DosMove does not replace an existing file, so an old ".bakold" has to go before the
        // backup can take its name.
        if (Exists(old)) {
            APIRET del = DosDelete(old.c_str());
            if (del != NO_ERROR)
                Questions().MessageDialog(buf->mWnd, buf->eWnd, "File save error",
                                          Format("Error deleting old backup file\n%s\nError %s", old.c_str(),
                                                 ErrorTextOf(del).c_str()),
                                          kButtonsOk);
        }
        rc = DosMove(backup.c_str(), old.c_str());
        if (DebugOn())
            WriteDebugLog(Format("Saved bakold: Source[%s]  Target[%s]  rc[%u]", backup.c_str(), old.c_str(),
                                 static_cast<unsigned>(rc)));
        // A failed move is not returned here. The ".bak" is then still in place, so the next move,
        // onto that name, fails as well and supplies the code.
        if (rc == NO_ERROR) {
            done |= 1;
            // Saving the backup itself: its older version stays as ".bakold".
            if (SameFileName(name, backup)) {
                if (stage) *stage = done;
                return NO_ERROR;
            }
        }
    }
    rc = DosMove(name.c_str(), backup.c_str());
    if (DebugOn())
        WriteDebugLog(Format("Save bak result: Source[%s]  Target[%s]  ulOpMode[%X]  Locked[%d]  rc[%u]", name.c_str(),
                             backup.c_str(), 1u, static_cast<int>(buf->Locked), static_cast<unsigned>(rc)));
    if (rc != NO_ERROR) {
        // At this point done is 0 or 1, so at most the older backup is renamed back. *stage is
        // still 0, and a caller that passes it on to UndoBackup undoes nothing twice.
        UndoBackup(name, done);
        return rc;
    }
    // From here on no file bears the name until the caller puts the new one there.
    done |= 2;
    if (stage) {
        *stage = done;
    } else {
        FinishBackup(name, done);
        if (DebugOn()) WriteDebugLog(Format("SaveBackupFile exit: [%s]  rc[%u]", name.c_str(), 0u));
    }
    return NO_ERROR;
}

void FinishBackup(const std::string& name, int stage) {
    // Stage 1 alone means that the backup file itself was being saved; its ".bakold" is then the
    // previous version and must stay.
    if (!(stage & 2)) return;
    std::string old = OldBackupNameOf(name);
    if (DebugOn()) WriteDebugLog(Format("Delete bakold: FileBak[%s]]", old.c_str()));
    if (Exists(old)) DosDelete(old.c_str());
}

void UndoBackup(const std::string& name, int stage) {
    std::string backup = BackupNameOf(name);
    // The order matters: for stage 3 a.bak first goes back to a.txt, which frees the name that
    // a.bakold then takes. The other way round the second name would still be occupied.
    if (stage & 2) DosMove(backup.c_str(), name.c_str());
    if (stage & 1) DosMove(OldBackupNameOf(name).c_str(), backup.c_str());
}

} // namespace qp
