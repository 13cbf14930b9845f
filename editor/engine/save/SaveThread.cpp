// The Save command's thread: the save runs off the window thread while the
// buffer's cursor is busy, so that no edit changes the text under it.
#include "editor/engine/BusyState.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/save/SaveFile.h"
#include "editor/engine/save/WorkerThread.h"

namespace qp {

BOOL StartSaveFileThread(EditBuffer* buf) {
    if (!buf || buf->ReadOnly) return 0;
    EditCursor* cur = CursorOfBuffer(buf);
    if (!cur || IsWindowBusy(cur)) return 0;
    cur->Busy = 1;
    LONG mWnd = buf->mWnd, eWnd = buf->eWnd;
    BOOL started = StartWorker(
        [mWnd, eWnd, buf] {
            {
                WorkerQueue queue(50);
                SaveFile(buf, buf->FileName, 0);
            }
            // The buffer may have gone with its window meanwhile only when
            // the close waited for nothing: the cursor is looked up again.
            if (MainWindow* main = MainOfSlot(mWnd))
                if (EditCursor* c = main->EditCursors[eWnd]) c->Busy = 0;
        },
        81920);
    if (!started) cur->Busy = 0;
    return started;
}

} // namespace qp
