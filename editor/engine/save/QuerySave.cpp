#include "QuerySave.h"
#include "EditorLogs.h"
#include "EditorQuestions.h"
#include "EngineContext.h"
#include "WindowServices.h"

namespace qp {

LONG QuerySaveBuffer(EditBuffer* buf, LONG eWnd) {
    if (!buf || buf->mWnd == kCollectorSlot || buf->mWnd == kClipboardSlot || !buf->Modified || buf->ReadOnly)
        return kAnswerNo;
    MainWindow* main = MainOfBuffer(buf);
    LONG shown = 20;
    if (main && eWnd >= 0 && eWnd < kEditWindowsPerMain && main->EditCursors[eWnd]) shown = main->EditCursors[eWnd]->eBuf;
    std::string title = Format("Window %d - buffer %d file not saved", static_cast<int>(eWnd + 1), static_cast<int>(shown + 1));
    std::string text = buf->FileOnDisk ? "File:\n" + std::string(buf->FileName) + "\n\nis not saved. \n\nSave?"
                                       : std::string("\nUnnamed file is not saved. \n\nSave?");
    return Questions().MessageDialog(buf->mWnd, eWnd, title, text, kButtonsYesNoCancel);
}

} // namespace qp
