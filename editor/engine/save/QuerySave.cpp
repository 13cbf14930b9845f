/*
 * Asks whether a modified buffer is to be saved and returns the answer; acting on it is left to
 * the caller. The title says where the buffer is shown, the text which file it belongs to.
 */
#include "editor/engine/save/QuerySave.h"
#include "editor/engine/save/EditorLogs.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/WindowServices.h"

namespace qp {

LONG QuerySaveBuffer(EditBuffer* buf, LONG eWnd) {
    if (!buf || buf->mWnd == kCollectorSlot || buf->mWnd == kClipboardSlot || !buf->Modified || buf->ReadOnly)
        return kAnswerNo;
    MainWindow* main = MainOfBuffer(buf);
    std::string title;
    if (main && eWnd >= 0 && eWnd < kEditWindowsPerMain && main->EditCursors[eWnd]) {
        // Indexes count from 0 but are shown from 1: eWnd 0 with eBuf 2 reads "Window 1 - buffer
        // 3".
        title = Format("Window %d - buffer %d file not saved", static_cast<int>(eWnd + 1),
                       static_cast<int>(main->EditCursors[eWnd]->eBuf + 1));
    } else {
        // A buffer that no edit window shows: it is named by its own index.
        LONG index = 0;
        while (main && index < kBuffersPerMain && main->EditBuffers[index] != buf) ++index;
        // The index equals kBuffersPerMain when the search found nothing; the title then carries
        // no number, as it does without a main window.
        title = index < kBuffersPerMain && main ? Format("Hidden buffer %d file not saved", static_cast<int>(index + 1))
                                                : std::string("Hidden buffer file not saved");
    }
    std::string text = buf->FileOnDisk ? "File:\n" + std::string(buf->FileName) + "\n\nis not saved. \n\nSave?"
                                       : std::string("\nUnnamed file is not saved. \n\nSave?");
    return Questions().MessageDialog(buf->mWnd, eWnd, title, text, kButtonsYesNoCancel);
}

} // namespace qp
