// Line ends of the whole text to CR LF or to LF. The offsets of the text
// change without undo records, so the undo store starts afresh: an older
// record would be undone at an offset that no longer holds its text.
#include <algorithm>
#include "Conversions.h"
#include "CursorMoves.h"
#include "EditorLogs.h"
#include "EngineContext.h"
#include "LineScan.h"
#include "Rewriter.h"
#include "TextStore.h"
#include "UndoRing.h"
#include "WindowServices.h"

namespace qp {
namespace {

void Progress(MainWindow* main, LONG offset, LONG length, LONG* shown) {
    LONG percent = PercentOf(offset, length);
    if (percent < 0) return;
    if (offset + 1 >= length || percent - *shown >= 10) {
        *shown = percent;
        Windows().StatusMessage(main, Format("Converting... [ %d%% ]", static_cast<int>(percent)), 0, 0, 0, 0);
    }
}

} // namespace

BOOL ConvertLineEnds(EditCursor* cur, LONG mode) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || (mode != 1 && mode != 2)) return 1;
    MainWindow* main = MainOf(cur);
    LONG wasBusy = cur->Busy.exchange(1);
    LONG slot = SavePosition(cur, 10);
    Rewriter rewriter(cur, kNoUndo);
    bool ok = true, changed = false;
    LONG shown = -100;
    for (LONG p = 0; p < buf->TextLen && ok;) {
        Progress(main, p, buf->TextLen, &shown);
        // Whole runs without CR and LF are passed over at once.
        LONG lf = ScanToLineFeed(buf, p);
        LONG next = std::min(lf, buf->TextLen);
        LONG cr = -1;
        if (mode == 2) {
            for (LONG q = p; q < next; ++q)
                if (BufferCharAt(buf, q) == '\r') {
                    cr = q;
                    break;
                }
        }
        if (cr >= 0) {
            ok = rewriter.Replace(cr, 1, "");
            changed = true;
            p = cr + 1;
        } else if (lf < buf->TextLen) {
            if (mode == 1 && (lf == 0 || BufferCharAt(buf, lf - 1) != '\r')) {
                ok = rewriter.Replace(lf, 0, "\r");
                changed = true;
            }
            p = lf + 1;
        } else {
            break;
        }
        if (ok && rewriter.FlushDue(p)) p += rewriter.Flush(&ok);
    }
    if (ok) rewriter.Flush(&ok);
    Progress(main, buf->TextLen, buf->TextLen, &shown);
    RestorePosition(cur, slot, 1);
    ClearBlock(cur);
    GoToOffset(cur, cur->CursorOffset, 0, 1);
    Windows().StatusMessage(main, "Conversion complete.", 0, 0, 0, 0);
    cur->Busy = wasBusy;
    if (changed) {
        RestartUndoStore(buf, 1);
        buf->Modified = 1;
    }
    if (EditWindow* wnd = WindowOf(cur)) {
        Windows().PositionCursor(wnd);
        Windows().InvalidateEditWindow(wnd);
    }
    Windows().UpdateStatusFields(main);
    return 1;
}

} // namespace qp
