// Blanks and tabs of a block's lines rewritten to the same columns.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include "editor/engine/convert/Conversions.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/save/EditorLogs.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/convert/Rewriter.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"

namespace qp {
namespace {

LONG TabSize() { return std::max<LONG>(1, Settings().TabSize); }

// The bytes a scan for runs stops at: blank, tab and line feed.
constexpr auto kStops = [] {
    std::array<bool, 256> stops{};
    stops[' '] = stops['\t'] = stops['\n'] = true;
    return stops;
}();

LONG ColumnAfter(LONG column, BYTE c) { return c == '\t' ? ((column - 1) / TabSize() + 1) * TabSize() + 1 : column + 1; }

// The fill from one column to another as FillToColumn makes it: blanks, or
// tabs to the tab stops and blanks after the last one.
void FillBetween(LONG from, LONG to, bool tabs, std::string* fill) {
    if (to <= from) return;
    if (tabs) {
        // A tab at each tab stop the fill reaches, blanks after the last one.
        LONG tab = TabSize();
        LONG j = from;
        for (LONG stop = (j + tab - 1) / tab * tab; stop < to; stop += tab) {
            if (stop < j) continue;
            fill->push_back('\t');
            j = stop + 1;
        }
        from = j;
    }
    fill->append(static_cast<size_t>(to - from), ' ');
}

// To tabs: every run of blanks and tabs at least a tab size long is
// filled afresh with tabs to the tab stops and blanks after the last one.
// A piece of the text at `offset`; column and line carry on between pieces.
bool RunsToTabs(const char* data, LONG length, LONG offset, LONG* column, LONG* line, std::string* fill,
                Rewriter* rewriter) {
    const LONG minRun = TabSize();
    for (LONG i = 0; i < length;) {
        // Up to the next blank, tab or line end every byte is a column.
        LONG from = i;
        while (i < length && !kStops[static_cast<BYTE>(data[i])]) ++i;
        *column += i - from;
        if (i == length) break;
        if (data[i] == '\n') {
            *column = 1;
            ++*line;
            ++i;
            continue;
        }
        LONG h = i, start = *column;
        for (; i < length && (data[i] == ' ' || data[i] == '\t'); ++i) *column = ColumnAfter(*column, static_cast<BYTE>(data[i]));
        if (i - h < minRun) continue;
        fill->clear();
        FillBetween(start, *column, true, fill);
        // A run that is already what it would become stays untouched.
        if ((fill->size() != static_cast<size_t>(i - h) || std::memcmp(fill->data(), data + h, fill->size()) != 0) &&
            !rewriter->Replace(offset + h, i - h, *fill))
            return false;
    }
    return true;
}

// To blanks: only runs that hold a tab change, so the scan goes from tab
// to tab. The column of a byte is its distance from the line start plus
// what the tabs before it on its line added.
bool TabsToBlanks(const char* data, LONG length, LONG offset, LONG* column, LONG* line, std::string* fill,
                  Rewriter* rewriter) {
    LONG lineStart = 1 - *column;   // where column 1 would be
    LONG added = 0;
    auto newLines = [&](LONG from, LONG to) {
        if (to <= from) return;
        const void* lf = memrchr(data + from, '\n', static_cast<size_t>(to - from));
        if (!lf) return;
        *line += CountLineFeeds(data + from, to - from);
        lineStart = static_cast<LONG>(static_cast<const char*>(lf) - data) + 1;
        added = 0;
    };
    LONG i = 0;
    while (i < length) {
        const void* tab = std::memchr(data + i, '\t', static_cast<size_t>(length - i));
        LONG t = tab ? static_cast<LONG>(static_cast<const char*>(tab) - data) : length;
        newLines(i, t);
        if (t == length) break;
        LONG h = t;
        while (h > std::max(i, lineStart) && data[h - 1] == ' ') --h;
        LONG start = h - lineStart + 1 + added, end = start, e = h;
        for (; e < length && (data[e] == ' ' || data[e] == '\t'); ++e) end = ColumnAfter(end, static_cast<BYTE>(data[e]));
        added = end - (e - lineStart + 1);
        fill->assign(static_cast<size_t>(end - start), ' ');
        if (!rewriter->Replace(offset + h, e - h, *fill)) return false;
        i = e;
    }
    *column = length - lineStart + 1 + added;
    return true;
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
    Rewriter rewriter(cur, 0, begin, firstLine);
    bool ok = true;
    std::string piece, fill;
    LONG shown = -1, line = firstLine;
    // The column where the block begins, counted from its line's start.
    LONG column = 1;
    for (LONG q = ScanLineStart(buf, begin); q < begin; ++q) column = ColumnAfter(column, BufferCharAt(buf, q));
    // The block is read a piece at a time, each piece ending after a line
    // end, so that no run of blanks is cut in two.
    constexpr LONG kPiece = 64 * 1024;
    for (LONG p = begin; p < end && ok;) {
        LONG percent = PercentOf(line - firstLine, n);
        if (percent >= 0 && percent != shown) {
            shown = percent;
            Windows().StatusMessage(main, Format("Converting %d%%...", static_cast<int>(percent)), 0, 0, 0, 0);
        }
        LONG length = std::min(kPiece, end - p);
        piece.resize(static_cast<size_t>(length));
        CopyTextOut(buf, p, length, piece.data());
        if (p + length < end) {
            const void* lf = memrchr(piece.data(), '\n', piece.size());
            if (lf) length = static_cast<LONG>(static_cast<const char*>(lf) - piece.data()) + 1;
            else while (length > 1 && (piece[static_cast<size_t>(length - 1)] == ' ' || piece[static_cast<size_t>(length - 1)] == '\t')) --length;
        }
        const char* data = piece.data();
        rewriter.SetSource(data, p);
        if (toTabs) {
            ok = RunsToTabs(data, length, p, &column, &line, &fill, &rewriter);
        } else {
            ok = TabsToBlanks(data, length, p, &column, &line, &fill, &rewriter);
        }
        rewriter.SetSource(nullptr, 0);
        p += length;
        if (ok && rewriter.FlushDue(p)) {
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
