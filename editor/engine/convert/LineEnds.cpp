// Line ends of the whole text to CR LF or to LF. The offsets of the text
// change without undo records, so the undo store starts afresh: an older
// record would be undone at an offset that no longer holds its text.
#include <algorithm>
#include <cstring>
#include <string>
#include "editor/engine/convert/Conversions.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/save/EditorLogs.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/convert/Rewriter.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"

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
    // The text is read a piece at a time; the edits of a piece are applied
    // before the next is read.
    constexpr LONG kPiece = 64 * 1024;
    std::string piece;
    char before = 0;   // the byte before the piece
    for (LONG p = 0; p < buf->TextLen && ok;) {
        Progress(main, p, buf->TextLen, &shown);
        LONG n = std::min(kPiece, buf->TextLen - p);
        piece.resize(static_cast<size_t>(n));
        CopyTextOut(buf, p, n, piece.data());
        const char* data = piece.data();
        const char wanted = mode == 2 ? '\r' : '\n';
        for (const char* q = data; ok && (q = static_cast<const char*>(std::memchr(q, wanted, static_cast<size_t>(data + n - q))));
             ++q) {
            LONG at = p + static_cast<LONG>(q - data);
            if (mode == 2) {
                ok = rewriter.Replace(at, 1, "");
                changed = true;
            } else if ((q > data ? q[-1] : before) != '\r') {
                ok = rewriter.Replace(at, 0, "\r");
                changed = true;
            }
        }
        before = data[n - 1];
        p += n;
        if (ok && rewriter.Pending()) p += rewriter.Flush(&ok);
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
