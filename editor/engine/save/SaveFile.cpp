// SaveFile: the text into a new file beside the target, flushed, then the
// backup, then one rename over the target.
#include "editor/engine/save/SaveFile.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "editor/engine/save/Autosave.h"
#include "editor/engine/save/EditorLogs.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/save/FileNames.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"
#include "os2.h"
#include "tarncore/EaAccess.h"

namespace qp {
namespace {

// The process id (names of work files made beside a text).
ULONG ProcessId() {
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    DosGetInfoBlocks(&tib, &pib);
    return pib ? pib->pib_ulpid : 0;
}

// Holds off the process's end between the open and the last rename.
class MustCompleteSection {
public:
    // The constructor and destructor pair the two calls, so each return from the scope leaves the
    // section.
    MustCompleteSection() { DosEnterMustComplete(&nesting_); }
    ~MustCompleteSection() { DosExitMustComplete(&nesting_); }
    MustCompleteSection(const MustCompleteSection&) = delete;
    MustCompleteSection& operator=(const MustCompleteSection&) = delete;

private:
    ULONG nesting_ = 0;
};

// The EAs given to a new file; freed with the object.
class EaList {
public:
    EaList() = default;
    ~EaList() { FreeFileEA(list_); }
    // Copies are forbidden because two objects would free the same list.
    EaList(const EaList&) = delete;
    EaList& operator=(const EaList&) = delete;
    void Take(PFEA2LIST list) {
        FreeFileEA(list_);
        list_ = list;
    }
    PFEA2LIST Get() const { return list_; }

private:
    PFEA2LIST list_ = nullptr;
};

APIRET StatusOf(const std::string& name, FILESTATUS3* status) {
    return DosQueryPathInfo(name.c_str(), FIL_STANDARD, status, sizeof *status);
}

std::string FullNameOf(const std::string& name) {
    char full[CCHMAXPATH] = {};
    // When the query fails the name is returned as it was given, so callers get a usable string
    // either way.
    if (DosQueryPathInfo(name.c_str(), FIL_QUERYFULLNAME, full, sizeof full) != NO_ERROR) return name;
    return full;
}

void Status(EditBuffer* buf, const std::string& text, LONG beep) {
    Windows().StatusMessage(MainOfBuffer(buf), text, 0, 1, 1, beep);
}

// Opens a new file beside the target under a short name of its own.
APIRET OpenBeside(const std::string& target, ULONG mode, EAOP2* eas, std::string* tempName, HFILE* file) {
    std::string folder = FolderPartOf(target);
    static std::atomic<unsigned> serial{0};
    APIRET rc = ERROR_OPEN_FAILED;
    // DosOpen answers ERROR_OPEN_FAILED when the name is already taken, because of
    // OPEN_ACTION_FAIL_IF_EXISTS. Only that code leads to another try with the next serial; any
    // other result ends the loop at once.
    for (int attempt = 0; attempt < 50 && rc == ERROR_OPEN_FAILED; ++attempt) {
        // The remainder is at most 0xFFFFE and so fits the five hex digits. Process 100 with
        // serial 0 gives 791900, which is "~svc155c.tmp"; the serial keeps saves on different
        // threads of one process from starting with the same name.
        unsigned tag = (static_cast<unsigned>(ProcessId()) * 7919u + serial++) % 0xFFFFFu;
        std::string base = Format("~sv%05x.tmp", tag);
        // Names near the length limit still find room for a short one.
        size_t room = CCHMAXPATH - 1 - folder.size();
        if (room < 2) return ERROR_FILENAME_EXCED_RANGE;
        // The short form drops "sv" and cuts the end: with room for 8 characters "~svc155c.tmp"
        // becomes "~c155c.t".
        if (base.size() > room) base = "~" + base.substr(3, room - 1);
        *tempName = folder + base;
        ULONG action = 0;
        rc = DosOpen(tempName->c_str(), file, &action, 0, FILE_NORMAL,
                     OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, mode, eas);
    }
    return rc;
}

// Writes the chain in order; the first failure stops it. Blocks are
// gathered into writes of about a megabyte: one system call per 8 KB block
// costs more than the copy.
APIRET WriteChain(EditBuffer* buf, HFILE file, const std::string& target) {
    // An empty text counts as written: the new file stays empty and still goes on to replace the
    // target.
    if (!buf->TextLists || buf->TextLen == 0) return NO_ERROR;
    constexpr size_t kGather = 1 << 20;
    std::vector<char> gather;
    try {
        // A failed reservation is not an error. The capacity then stays 0 and the loop below
        // writes each block directly.
        gather.reserve(std::min<size_t>(kGather, static_cast<size_t>(buf->TextLen)));
    } catch (const std::bad_alloc&) {
    }
    APIRET rc = NO_ERROR;
    auto put = [&](const char* data, size_t length) {
        ULONG written = 0;
        rc = DosWrite(file, data, static_cast<ULONG>(length), &written);
        // DosWrite can report success with fewer bytes than asked for. That is turned into an
        // error here, since a cut text must not replace the old file.
        if (rc == NO_ERROR && written != length) rc = ERROR_DISK_FULL;
        if (DebugOn())
            WriteDebugLog(Format("DosWrite: [%s]  rc[%u]  pBuf[%p]  BufSize[%zu]  BytesWritten[%u]", target.c_str(),
                                 static_cast<unsigned>(rc), static_cast<const void*>(data), length,
                                 static_cast<unsigned>(written)));
    };
    for (LONG k = FirstTextList(buf); k >= 0 && rc == NO_ERROR; k = buf->TextLists[k].next) {
        const TextList& t = buf->TextLists[k];
        if (t.used <= 0) continue;
        size_t used = static_cast<size_t>(t.used);
        // This holds after a failed reservation, and as a rule also when the whole text is shorter
        // than 524288 bytes, because no more than its length is reserved. The vector then stays
        // empty and the last write is skipped.
        if (gather.capacity() < kGather / 2) {
            put(t.data, used);   // no room to gather: block by block
            continue;
        }
        // Writing before the append keeps the vector from growing past its reservation. With full
        // blocks of 8192 bytes 128 of them fill 1048576 exactly, and the next one triggers the
        // write. If the write fails, the block is still appended, but the loop condition then ends
        // the loop.
        if (gather.size() + used > gather.capacity()) {
            put(gather.data(), gather.size());
            gather.clear();
        }
        gather.insert(gather.end(), t.data, t.data + used);
    }
    // The rest that never filled the buffer goes out here; for a text of 600000 bytes this is the
    // only write.
    if (rc == NO_ERROR && !gather.empty()) put(gather.data(), gather.size());
    return rc;
}

LONG EditWindowOf(EditBuffer* buf) {
    MainWindow* main = MainOfBuffer(buf);
    LONG index = BufferIndexIn(main, buf);
    if (!main || index < 0) return buf->eWnd;
    // The buffer's own window is preferred while it still shows the buffer; otherwise the first
    // allocated window that does is taken. If there is none, buf->eWnd comes back unchanged, so
    // the result does not prove that the buffer is visible.
    if (buf->eWnd >= 0 && buf->eWnd < kEditWindowsPerMain && main->EditCursors[buf->eWnd] &&
        main->EditCursors[buf->eWnd]->eBuf == index)
        return buf->eWnd;
    for (LONG e = 0; e < kEditWindowsPerMain; ++e)
        if (main->EWndAllocated[e] && main->EditCursors[e] && main->EditCursors[e]->eBuf == index) return e;
    return buf->eWnd;
}

// Takes the lock of a locked buffer again, on its own file.
void RetakeLock(EditBuffer* buf) {
    // A failed open leaves hFile at 0 with Locked still set, so the next save of the buffer's own
    // file tries again.
    if (!buf->Locked || buf->hFile) return;
    HFILE file = 0;
    ULONG action = 0;
    if (DosOpen(buf->FileName, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr) == NO_ERROR)
        buf->hFile = file;
}

void ReleaseLock(EditBuffer* buf) {
    // The handle is cleared only after a successful close. If it remains, RetakeLock sees it and
    // does not open a second one.
    if (buf->hFile && DosClose(buf->hFile) == NO_ERROR) buf->hFile = 0;
}

// Step 2: an autosave first checks that the file itself can be reached.
bool FileReachable(EditBuffer* buf) {
    FILESTATUS3 status{};
    APIRET rc = StatusOf(buf->FileName, &status);
    if (DebugOn()) WriteDebugLog(Format("Query autosave file: [%s]  rc[%u]", buf->FileName, static_cast<unsigned>(rc)));
    // Codes up to 2 pass, so a file that is merely missing does not stop the autosave. A missing
    // path, code 3, does.
    if (rc <= ERROR_FILE_NOT_FOUND) return true;
    LONG eWnd = EditWindowOf(buf);
    MainWindow* main = MainOfBuffer(buf);
    // Without an edit window that has a cursor and a handle there is nobody to ask, and the
    // autosave is dropped silently.
    if (main && eWnd >= 0 && eWnd < kEditWindowsPerMain && main->EditWnds[eWnd]) {
        std::string text = Format("Error accessing:\n%s\n\n%s\n\nClose the buffer?", buf->FileName, ErrorTextOf(rc).c_str());
        if (Questions().MessageDialog(buf->mWnd, eWnd, "File save error", text, kButtonsYesNo) == kAnswerYes &&
            SaveThreadNotices().closeBuffer)
            SaveThreadNotices().closeBuffer(buf->mWnd, eWnd, BufferIndexIn(main, buf));
    }
    // The autosave is given up whatever the answer was. SaveFile then returns without touching buf
    // again, which matters because the Yes may have closed the buffer.
    return false;
}

// Step 3: a buffer without a file gets one through Save As.
BOOL SaveNewFile(EditBuffer* buf) {
    std::string oldAutosave = buf->AutosaveName;
    BOOL saved = Questions().SaveAs(buf->mWnd, EditWindowOf(buf));
    if (!buf->FileOnDisk || !Settings().AutoSave || oldAutosave.empty()) return 0;
    // The autosave copy follows the new name. Save As wrote the text
    // already: a second writing would turn it into its own backup.
    FILESTATUS3 status{};
    // A folder that happens to bear the old autosave name is left alone.
    if (StatusOf(oldAutosave, &status) == NO_ERROR && !(status.attrFile & FILE_DIRECTORY))
        DosDelete(oldAutosave.c_str());
    buf->AutosaveName[0] = 0;
    MakeAutosaveName(buf, buf->mWnd, buf->FileName);
    return saved;
}

void ReportWritten(EditBuffer* buf, const std::string& target, BOOL autosave, std::string* message) {
    // An autosave returns before Modified is cleared: the text is still unsaved as far as the
    // buffer's own file is concerned, and the undo store stays as it is.
    if (autosave) {
        *message = "Auto saved file.";
        return;
    }
    buf->Modified = 0;
    *message = "Saved " + target;
    if (SameFileName(target, buf->FileName)) buf->PartialLoad = 0;
    RestartUndoStore(buf, 0);
    MainWindow* main = MainOfBuffer(buf);
    if (HasToolbar(main)) Windows().RefreshToolButtons(main);
    LONG eWnd = EditWindowOf(buf);
    LONG shown = main && eWnd >= 0 && eWnd < kEditWindowsPerMain && main->EditCursors[eWnd]
                     ? main->EditCursors[eWnd]->eBuf
                     : BufferIndexIn(main, buf);
    // Both numbers are shown from 1: slot 0 and buffer index 2 are logged as Quillpad[1] and
    // buffer 3.
    WriteOpsLog(Format("InfoMsg: Quillpad[%d] saved buffer %d.  [%s]", static_cast<int>(buf->mWnd + 1),
                       static_cast<int>(shown + 1), target.c_str()));
}

} // namespace

SaveNotices& SaveThreadNotices() {
    static SaveNotices notices;
    return notices;
}

LONG BufferIndexIn(MainWindow* main, const EditBuffer* buf) {
    if (!main || !buf) return -1;
    // A slot must be marked as allocated as well as hold the pointer, so a leftover pointer in a
    // freed slot does not count.
    for (LONG i = 0; i < kBuffersPerMain; ++i)
        if (main->BufAllocated[i] && main->EditBuffers[i] == buf) return i;
    return -1;
}

LONG ShowSaveError(EditBuffer* buf, APIRET rc, const std::string& name) {
    if (!buf || !buf->Modified) return kAnswerNo;
    std::string text = Format("Error saving:\n%s\n\nError %s", name.c_str(), ErrorTextOf(rc).c_str());
    return Questions().MessageDialog(buf->mWnd, EditWindowOf(buf), "File save error", text, kButtonsOk);
}

// Control runs from the checks of the name through the new file and the backup to the rename.
// Until OpenBeside has succeeded a return leaves no new file to remove; after that the function
// runs to its end, and the new file is either renamed or deleted.
BOOL SaveFile(EditBuffer* buf, const std::string& name, BOOL autosave) {
    if (!buf || name.empty()) return 0;
    if (DebugOn())
        WriteDebugLog(Format("Save file: FN[%s]  Locked[%d]  hFile[%X]  Autosave[%d]", name.c_str(),
                             static_cast<int>(buf->Locked), static_cast<unsigned>(buf->hFile), autosave ? 1 : 0));
    if (name.size() >= static_cast<size_t>(kFileNameSize)) {
        Status(buf, "Error saving file!", 1);
        // For a buffer that is not modified ShowSaveError shows nothing, and the status line is
        // then the only sign of the failure.
        ShowSaveError(buf, ERROR_FILENAME_EXCED_RANGE, name);
        return 0;
    }
    if (autosave && buf->FileOnDisk && !FileReachable(buf)) return 0;
    // An autosave of a buffer without a file passes this line and goes on below, since it must not
    // open the Save As dialog.
    if (!buf->FileOnDisk && !autosave) return SaveNewFile(buf);
    // A partly loaded text may still be saved under another name, where it cuts nothing.
    if (!autosave && buf->PartialLoad && SameFileName(name, buf->FileName)) {
        Status(buf, "Error saving file!", 1);
        Questions().MessageDialog(buf->mWnd, EditWindowOf(buf), "File save error",
                                  Format("The file was not loaded completely:\n%s\n\nSaving it would cut the file; "
                                         "nothing was written.",
                                         name.c_str()),
                                  kButtonsOk);
        return 0;
    }

    MustCompleteSection section;
    std::string target = name;
    if (autosave && buf->AutosaveName[0]) {
        target = buf->AutosaveName;
        if (DebugOn()) WriteDebugLog(Format("Autosave file: [%s]  rc[%d]", target.c_str(), 0));
    }
    std::string message;
    BOOL result = 0;

    FILESTATUS3 status{};
    APIRET rc = StatusOf(target, &status);
    bool exists = rc == NO_ERROR;
    // A folder or a read-only file is refused here, before anything is written, because the later
    // rename does not open the target for writing. Other query failures are cleared: a missing
    // target is simply a new file, and trouble with the path shows when the new file is opened.
    if (exists && (status.attrFile & (FILE_DIRECTORY | FILE_READONLY))) rc = ERROR_ACCESS_DENIED;
    else rc = NO_ERROR;

    // The old file's EAs go to the new one, except those of a command file
    // while they are to be dropped.
    EaList eas;
    // eaop only points into the list that eas owns, so eas has to live until the new file has been
    // opened.
    EAOP2 eaop{nullptr, nullptr, 0};
    if (rc == NO_ERROR && exists) {
        eas.Take(GetFileEA(target.c_str()));
        // SameFileName serves as a comparison without regard to case, so ".CMD" matches too.
        bool dropCmd = Settings().DiscardCmdEAs && SameFileName(ExtensionOf(target), ".cmd");
        if (eas.Get() && !dropCmd) eaop.fpFEA2List = eas.Get();
    }
    // The full name is searched, so "qp_" in a folder name selects the shared mode as well as one
    // in the file name.
    ULONG share = NameContains(FullNameOf(target), "qp_") ? OPEN_SHARE_DENYNONE : OPEN_SHARE_DENYREADWRITE;
    std::string temp;
    HFILE file = 0;
    if (rc == NO_ERROR)
        rc = OpenBeside(target, OPEN_ACCESS_WRITEONLY | share, eaop.fpFEA2List ? &eaop : nullptr, &temp, &file);
    if (DebugOn())
        WriteDebugLog(Format("DosOpen: [%s]  rc[%u]  hFileSave[%X]  Length[%d]  OpenFlags[%X]", temp.c_str(),
                             static_cast<unsigned>(rc), static_cast<unsigned>(file), static_cast<int>(buf->TextLen),
                             static_cast<unsigned>(OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW)));
    if (rc != NO_ERROR) {
        Status(buf, "Error saving file!", 1);
        ShowSaveError(buf, rc, target);
        return 0;
    }

    // Setting the full length first lets a lack of space show before any text is written. A
    // failure skips the writing and the flush but not the close.
    rc = DosSetFileSize(file, static_cast<ULONG>(buf->TextLen));
    if (DebugOn())
        WriteDebugLog(Format("Saving file: [%s]  hFileSave[%X]  TextLen[%d]  rc[%u]", target.c_str(),
                             static_cast<unsigned>(file), static_cast<int>(buf->TextLen), static_cast<unsigned>(rc)));
    Status(buf, "Saving file...", 0);
    if (rc == NO_ERROR) rc = WriteChain(buf, file, target);
    // The text must be on the disk before it takes the old file's place.
    if (rc == NO_ERROR) rc = DosResetBuffer(file);
    // The file is closed on success and failure alike, since it can be neither renamed nor deleted
    // reliably while open. The close's own code counts only if no earlier step failed.
    APIRET closed = DosClose(file);
    if (rc == NO_ERROR) rc = closed;
    if (DebugOn()) WriteDebugLog(Format("Exit saving file: [%s]  rc[%u]", target.c_str(), static_cast<unsigned>(rc)));

    if (rc == NO_ERROR) {
        // The lock serves the buffer's own file: it lets go while the file
        // is moved and replaced, and is taken again afterwards.
        bool relock = buf->Locked && !autosave && SameFileName(target, buf->FileName);
        if (relock) ReleaseLock(buf);
        // Stage 0 makes both FinishBackup and UndoBackup do nothing, which is what an autosave or
        // a save without a backup needs.
        int backupStage = 0;
        std::string like = exists ? target : std::string();
        if (Settings().SaveBak && buf->FileOnDisk && !autosave && exists) {
            // A failed backup is logged but does not stop the save. SaveBackupFile has then put
            // back what it moved and left the stage at 0, so the rename below goes over the old
            // file directly.
            APIRET brc = SaveBackupFile(buf, target, &backupStage);
            if (brc != NO_ERROR)
                WriteErrorLog(Format("Error saving backup file: [%s]  rc[%u]", target.c_str(), static_cast<unsigned>(brc)),
                              false);
            if (backupStage == 2) like = BackupNameOf(target);
            // Saving a.bak itself moves it to a.bakold with stage 1, so the old version is now
            // found under that name.
            if (backupStage == 1 && SameFileName(target, BackupNameOf(target))) like = OldBackupNameOf(target);
        }
        rc = DosMoveReplace(temp.c_str(), target.c_str(), like.empty() ? nullptr : like.c_str());
        // The backup is settled only when the result of the rename is known. For stage 3 success
        // deletes a.bakold, while failure moves a.bak back to a.txt and a.bakold back to a.bak.
        if (rc == NO_ERROR) FinishBackup(target, backupStage);
        else UndoBackup(target, backupStage);
        // This has to follow the undo: after a failed rename the buffer's file is back under its
        // own name only then, and RetakeLock does not create a missing one.
        if (relock) RetakeLock(buf);
    }
    // A failed write, flush, close or rename ends here alike, and only the new file is removed.
    // Modified stays set, so the text still counts as unsaved.
    if (rc != NO_ERROR) {
        DosDelete(temp.c_str());
        message = "Error saving file!";
        ShowSaveError(buf, rc, target);
        if (DebugOn())
            WriteDebugLog(Format("Saving file error: [%s]  hFile[%X]  hFileSave[%X]  TextLen[%d]  rc[%u]", target.c_str(),
                                 static_cast<unsigned>(buf->hFile), static_cast<unsigned>(file),
                                 static_cast<int>(buf->TextLen), static_cast<unsigned>(rc)));
    } else {
        if (DebugOn())
            WriteDebugLog(Format("Saving file...: [%s]  hFile[%X]  hFileSave[%X]  Locked[%d]  TextLen[%d]  rc[%u]",
                                 target.c_str(), static_cast<unsigned>(buf->hFile), static_cast<unsigned>(file),
                                 static_cast<int>(buf->Locked), static_cast<int>(buf->TextLen), 0u));
        ReportWritten(buf, target, autosave, &message);
        if (DebugOn()) WriteDebugLog(Format("File Saved msg: [%s]  rc[%d]", message.c_str(), 0));
        // The notice goes out for autosaves too, with the name of the autosave copy.
        if (SaveThreadNotices().fileSaved) SaveThreadNotices().fileSaved(FullNameOf(target));
        result = 1;
    }
    Windows().UpdateStatusFields(MainOfBuffer(buf));
    Status(buf, message, 0);
    return result;
}

} // namespace qp
