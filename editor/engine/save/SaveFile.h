// Writing a buffer back to disk. A save never changes the file on disk
// until the whole text is safely beside it: the text goes into a new file
// in the same folder (with the old file's EAs, permissions and owner), is
// flushed, the previous version becomes the ".bak" backup when SaveBak is
// on, and the new file then replaces the old one in one rename. A failure
// at any step deletes the new file and leaves everything else as it was.
// A buffer locked at load keeps its lock on its own file, taken again
// after the replace.
#pragma once
#include <functional>
#include <string>
#include "editor/engine/EditBuffer.h"
#include "os2/types.h"

struct MainWindow;

namespace qp {

// What a save asks of the window side. Each may be left empty.
struct SaveNotices {
    // Closes the buffer shown in edit window eWnd (the Yes to "Close the
    // buffer?" after an autosave found its file unreachable).
    std::function<void(LONG mWnd, LONG eWnd, LONG eBuf)> closeBuffer;
    // A file was saved under its full name: the file manager's containers
    // that show its folder refresh its record.
    std::function<void(const std::string& fullName)> fileSaved;
};
SaveNotices& SaveThreadNotices();

// Writes the buffer to the name, or for an autosave (autosave set) to the
// buffer's autosave name. 1 when the text was written; 0 when nothing was
// written (the failure has been shown). A buffer without a file first goes
// through Save As. A buffer whose load stopped early is never written over
// its own file.
BOOL SaveFile(EditBuffer* buf, const std::string& name, BOOL autosave);

// Keeps the previous version of the name as its ".bak", the older backup
// moving to ".bakold" meanwhile. Returns 0 when done or when nothing was to
// be done, else the code of the step that failed; a failure leaves the
// names as they were. Without `stage` the backup is finished at once (the
// ".bakold" deleted). With it, the caller replaces the file first and then
// finishes (FinishBackup) or takes the backup back (UndoBackup); `stage`
// tells what moved: bit 0 the old backup to ".bakold", bit 1 the file to
// ".bak".
APIRET SaveBackupFile(EditBuffer* buf, const std::string& name, int* stage = nullptr);
void FinishBackup(const std::string& name, int stage);
void UndoBackup(const std::string& name, int stage);

// Shows "Error saving:..." for a modified buffer; returns the button (1122
// at once for a buffer that is not modified).
LONG ShowSaveError(EditBuffer* buf, APIRET rc, const std::string& name);

// Saves the buffer on a thread of its own (stack 81920), counted in the
// editor's thread counter. The buffer's cursor is busy until the save has
// ended, so that no edit changes the text while it is written. 0 when the
// thread could not start or the buffer is busy.
BOOL StartSaveFileThread(EditBuffer* buf);

// The buffer's index in its main window, -1 when it is not there.
LONG BufferIndexIn(MainWindow* main, const EditBuffer* buf);

} // namespace qp
