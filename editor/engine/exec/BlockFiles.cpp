// Writing a block to a file and reading a file for a paste, through the
// platform's file calls, every step checked.
#include "editor/engine/exec/BlockFiles.h"

#include <cstring>
#include <vector>
#include "editor/engine/EditorQuestions.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/EngineSettings.h"
#include "os2/doscalls.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "tarncore/tarncore.h"

namespace block {

// Carries a block's bytes out to a named file and brings a whole file into a byte area, both in
// pieces of at most 64 KB. Writing first backs up an existing target, then replaces it, sets its
// size and pulls each piece from the caller's callback in ascending order. Reading checks for a
// folder and for the size limit before it loads anything, then reads until the system returns no
// more bytes. In both directions the first failing return code stops the loop, the handle is
// closed, and one message box reports that code.
std::string SystemErrorText(ULONG rc) {
    const char* text = GetOS2Error(rc);
    if (text && *text) return text;
    return "Error " + std::to_string(rc) + ".";
}

namespace {

void ShowFileError(EditCursor* cur, const char* title, const std::string& text) {
    MainWindow* main = MainOf(cur);
    Questions().MessageDialog(main ? main->MainWnd : 0, cur ? cur->eWnd : 0, title, text, kButtonsOk);
}

void WriteError(EditCursor* cur, const char* name, APIRET rc) {
    ShowFileError(cur, "File save error", std::string("Error saving:\n") + name + "\n\nError " + SystemErrorText(rc));
}

void ReadError(EditCursor* cur, const char* name, const std::string& why) {
    ShowFileError(cur, "Read block error", std::string("Cannot read file:\n") + name + "\n\n" + why);
}

// Any failed query counts as absent, not just a missing name; status is filled only when the
// result is true.
bool Exists(const char* name, FILESTATUS3* status = nullptr) {
    FILESTATUS3 s{};
    if (DosQueryPathInfo(name, FIL_STANDARD, &s, sizeof s) != NO_ERROR) return false;
    if (status) *status = s;
    return true;
}

// name.bak beside an existing file (the older one kept as name.bakold
// while the new one is made), as a save keeps its backup. The buffer's own
// file and its lock are not involved.
void BackupTarget(const char* name) {
    if (!Settings().SaveBak || !Exists(name)) return;
    std::string base = name;
    // Only a dot in the last path part starts an extension: notes.txt gives notes.bak, while
    // my.dir\notes keeps its full name and gives my.dir\notes.bak.
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0 && base.find('\\', dot) == std::string::npos &&
        base.find('/', dot) == std::string::npos)
        base.resize(dot);
    std::string bak = base + ".bak", old = bak + "old";
    // A target that is itself the .bak name gets no backup; otherwise the steps below would rename
    // the target away.
    if (strcasecmp(bak.c_str(), name) == 0) return;
    if (Exists(bak.c_str())) {
        // DosMove does not overwrite, so a leftover .bakold has to go before the current backup
        // can take its name.
        if (Exists(old.c_str())) DosDelete(old.c_str());
        if (DosMove(bak.c_str(), old.c_str()) != NO_ERROR) return;
    }
    // A backup that cannot be made does not stop the write.
    if (DosCopy(name, bak.c_str(), DCPY_EXISTING) != NO_ERROR) {
        if (Exists(old.c_str())) DosMove(old.c_str(), bak.c_str());
        return;
    }
    if (Exists(old.c_str())) DosDelete(old.c_str());
}

}  // namespace

BOOL WriteBlockFile(EditCursor* cur, const char* name, const BlockBytes& bytes, LONG length) {
    if (!name || !*name) return 0;
    BackupTarget(name);
    HFILE file = 0;
    ULONG action = 0;
    // Replacing discards the old contents at open, so the backup has to be made before this call.
    APIRET rc = DosOpen(name, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE | OPEN_FLAGS_FAIL_ON_ERROR, nullptr);
    if (rc != NO_ERROR) {
        WriteError(cur, name, rc);
        return 0;
    }
    // Claiming the full size first lets a full disk show up before any data is written.
    rc = DosSetFileSize(file, static_cast<ULONG>(length));
    std::vector<char> chunk;
    // A length of 150000 goes out as 65536, 65536 and 18928 bytes; a length of 0 skips the loop
    // and leaves an empty file.
    for (LONG done = 0; rc == NO_ERROR && done < length;) {
        LONG n = std::min<LONG>(length - done, 1 << 16);
        chunk.resize(static_cast<size_t>(n));
        bytes(done, n, chunk.data());
        ULONG written = 0;
        rc = DosWrite(file, chunk.data(), static_cast<ULONG>(n), &written);
        // DosWrite can report success yet store fewer bytes when the disk fills, so a short count
        // is turned into an error.
        if (rc == NO_ERROR && written != static_cast<ULONG>(n)) rc = ERROR_HANDLE_DISK_FULL;
        done += n;
    }
    // The close runs after a failure too, but its own code counts only if nothing failed earlier.
    APIRET closed = DosClose(file);
    if (rc == NO_ERROR) rc = closed;
    if (rc != NO_ERROR) {
        WriteError(cur, name, rc);
        return 0;
    }
    return 1;
}

// After a result of 0 the area may hold part of the file, so its contents count only when the
// result is 1.
BOOL ReadBlockFile(EditCursor* cur, const char* name, ByteArea* data) {
    if (!name || !*name) return 0;
    FILESTATUS3 status{};
    if (Exists(name, &status) && (status.attrFile & FILE_DIRECTORY)) {
        ReadError(cur, name, "The name is a folder, not a file.");
        return 0;
    }
    LONG limit = std::max<LONG>(1, quillpad::EditorSettings().MaxFileSize);
    HFILE file = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(name, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE | OPEN_FLAGS_FAIL_ON_ERROR, nullptr);
    if (rc != NO_ERROR) {
        ReadError(cur, name, SystemErrorText(rc));
        return 0;
    }
    FILESTATUS3 open{};
    rc = DosQueryFileInfo(file, FIL_STANDARD, &open, sizeof open);
    if (rc == NO_ERROR && open.cbFile > static_cast<ULONG>(limit) * 1024u * 1024u) {
        DosClose(file);
        ReadError(cur, name, "The file is larger than the file size limit of " + std::to_string(limit) + " MB.");
        return 0;
    }
    if (rc == NO_ERROR && !data->Reserve(static_cast<LONG>(open.cbFile))) rc = ERROR_NOT_ENOUGH_MEMORY;
    // Read to the end, whatever the size said: the file may grow meanwhile.
    while (rc == NO_ERROR) {
        // Tested before each read, so a file that grows can pass the limit by at most one piece
        // before it is refused.
        if (data->size() > limit * 1024 * 1024) {
            rc = ERROR_NOT_ENOUGH_MEMORY;
            break;
        }
        char* at = data->Grow(1 << 16);
        if (!at) {
            rc = ERROR_NOT_ENOUGH_MEMORY;
            break;
        }
        ULONG got = 0;
        rc = DosRead(file, at, 1 << 16, &got);
        // Gives back the unused part of the piece: with 65536 bytes held and 100 read, the size
        // goes to 131072 and back to 65636. A failed read gives back the whole piece.
        data->Shrink(data->size() - (1 << 16) + static_cast<LONG>(rc == NO_ERROR ? got : 0));
        if (rc == NO_ERROR && got == 0) break;
    }
    DosClose(file);
    if (rc != NO_ERROR) {
        ReadError(cur, name, SystemErrorText(rc));
        return 0;
    }
    return 1;
}

}  // namespace block
