// Blanks and tabs of a block's lines rewritten to the same columns.
#include <algorithm>
#include <string>
#include "Conversions.h"
#include "CursorMoves.h"
#include "EditorLogs.h"
#include "EngineContext.h"
#include "EngineSettings.h"
#include "LineScan.h"
#include "Rewriter.h"
#include "TextStore.h"
#include "UndoRing.h"
#include "WindowServices.h"

namespace qp {
namespace {

LONG TabSize() { return std::max<LONG>(1, Settings().TabSize); }

LONG ColumnAfter(LONG column, BYTE c) { return c == '\t' ? ((column - 1) / TabSize() + 1) * TabSize() + 1 : column + 1; }

// The fill from one column to another as FillToColumn makes it: blanks, or
// tabs to the tab stops and blanks after the last one.
std::string FillBetween(LONG from, LONG to, bool tabs) {
    std::string fill;
    LONG tab = TabSize();
    for (LONG j = from; j < to;) {
        LONG t = (j + tab - 1) / tab * tab;
        if (tabs && t < to && t >= j) {
            fill.push_back('\t');
            j = t + 1;
        } else {
            fill.push_back(' ');
            ++j;
        }
    }
    return fill;
}

} // namespace

LONG PercentOf(int64_t done, int64_t n) {
    if (n <= 0) return -1;
    return static_cast<LONG>(done * 100 / n);
}

BOOL ConvertBlockWhitespace(EditCursor* cur, BOOL toTabs) {
    EditBuffer* buf = BufferOf(cur);
    if (!buf || !HasBlock(cur)) return 1;
    MainWindow* main = MainOf(cur);
    LONG wasBusy = cur->Busy.exchange(1);
    BeginUndoGroup(buf);
    LONG slot = SavePosition(cur, 10);
    LONG begin = std::min(cur->BlockBegin.offset, cur->BlockEnd.offset);
    LONG end = std::min(std::max(cur->BlockBegin.offset, cur->BlockEnd.offset), buf->TextLen);
    LONG firstLine = std::min(cur->BlockBegin.line, cur->BlockEnd.line);
    LONG lastLine = std::max(cur->BlockBegin.line, cur->BlockEnd.line);
    GoToOffset(cur, begin, 0, 1);
    const LONG n = lastLine - firstLine;
    const size_t minRun = toTabs ? static_cast<size_t>(TabSize()) : 1;
    Rewriter rewriter(cur, 0);
    bool ok = true;
    std::string run;
    LONG p = begin;
    for (LONG line = firstLine; line <= lastLine && p < buf->TextLen && ok; ++line) {
        LONG done = line - firstLine;
        if (done % 10 == 0) {
            LONG percent = PercentOf(done, n);
            if (percent >= 0) Windows().StatusMessage(main, Format("Converting %d%%...", static_cast<int>(percent)), 0, 0, 0, 0);
        }
        LONG column = 1;
        for (LONG q = ScanLineStart(buf, p); q < p; ++q) column = ColumnAfter(column, BufferCharAt(buf, q));
        LONG q = p;
        while (q < buf->TextLen && q < end && ok) {
            BYTE c = BufferCharAt(buf, q);
            if (c == '\n') break;
            if (c != ' ' && c != '\t') {
                column = ColumnAfter(column, c);
                ++q;
                continue;
            }
            LONG h = q, from = column;
            run.clear();
            while (q < buf->TextLen && q < end && (c = BufferCharAt(buf, q)) != '\n' && (c == ' ' || c == '\t')) {
                run.push_back(static_cast<char>(c));
                column = ColumnAfter(column, c);
                ++q;
            }
            if (run.size() < minRun) continue;
            std::string fill = FillBetween(from, column, toTabs);
            // A run that is already what it would become stays untouched.
            if (fill != run) ok = rewriter.Replace(h, q - h, fill);
        }
        LONG next = ScanPastLineFeed(buf, q);
        p = next < 0 ? buf->TextLen : next;
        if (rewriter.FlushDue(p)) {
            LONG shift = rewriter.Flush(&ok);
            p += shift;
            end += shift;
        }
    }
    if (ok) rewriter.Flush(&ok);
    RestorePosition(cur, slot, 0);
    EndUndoGroup(buf);
    Windows().StatusMessage(main, "Conversion complete.", 0, 0, 0, 0);
    cur->Busy = wasBusy;
    if (EditWindow* wnd = WindowOf(cur)) Windows().RedrawLines(wnd, firstLine, lastLine);
    Windows().UpdateStatusFields(main);
    return 1;
}

} // namespace qp
