/*
 * Turns a stretch of a buffer into one screen row of characters with a colour byte per column.
 * MakeRowContext gathers the view's objects and settings, WorkColumns gives the size of the work
 * area, and ComposeTextRow or ComposeHexRow then fills it. Both composers lay colours in layers
 * where the later one wins: the normal colour first, the block after it and found text last.
 * Ranges for these are collected while walking the bytes and coloured once their ends are known.
 */
#include "editor/windows/RowComposer.h"
#include <algorithm>
#include <cstdio>
#include "editor/engine/EngineSettings.h"
#include "editor/windows/PaintSettings.h"
#include "editor/engine/TextStore.h"

namespace {

// Columns of the horizontal scroll that a work area makes room for; the
// engine keeps the scroll below MaxLineLen, this only bounds the area.
constexpr LONG kMaxScrollRoom = 65536;

// The columns a row is composed for; a layout gone wrong cannot make a
// work area of billions of columns.
constexpr LONG kMaxColumns = 65536;
LONG VisibleColumns(const TextView* view) { return std::clamp<LONG>(view->Cols, 1, kMaxColumns); }
LONG HorizontalScroll(const EditCursor* cur) { return std::clamp<LONG>(cur->HScroll, 0, kMaxScrollRoom); }

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

// A tab that starts just below the row limit pads past it, which the added tabSize allows for.
// With maxLineLen 4096, 80 columns, no scroll, wrapPosition 72 and tabs of 8, the widest reach is
// 4096 and the area gets 4096 + 80 + 8 + 2 = 4186 columns.
LONG RowContext::WorkColumns() const {
    LONG cols = VisibleColumns(view), hs = HorizontalScroll(cur);
    LONG widest = std::max({maxLineLen, hs + cols + 2, wrapPosition + cols + 2, kHexRowLength + 2});
    return widest + cols + tabSize + 2;
}

bool MakeRowContext(TextView* view, RowContext* ctx) {
    if (!view) return false;
    MainWindow* main = MainWindowAt(view->MainWnd);
    EditWindow* wnd = EditWindowAt(main, view->EWnd);
    if (!wnd) return false;
    EditCursor* cur = main->EditCursors[view->EWnd];
    EditBuffer* buf = BufferOf(cur);
    if (!cur || !buf) return false;
    ctx->view = view;
    ctx->main = main;
    ctx->wnd = wnd;
    ctx->cur = cur;
    ctx->buf = buf;
    ctx->hex = cur->Hexedit ? main->HexViews[view->EWnd] : nullptr;

    const EngineSettings& engine = Settings();
    // The lower bound of 1 keeps the modulo in the tab expansion from dividing by zero.
    ctx->tabSize = std::clamp<LONG>(engine.TabSize, 1, 256);
    ctx->maxLineLen = std::clamp<LONG>(engine.MaxLineLen, 2, 0x100000);
    const quillpad::SettingsRecord& s = PaintSettings();
    ctx->visibleTabs = s.ShowTabs;
    ctx->visibleSpaces = s.ShowSpaces;
    ctx->visibleLineEnds = s.ShowLineEnds;
    ctx->visibleBlockTabs = s.BlockShowTabs;
    ctx->visibleBlockSpaces = s.BlockShowSpaces;
    ctx->visibleBlockLineEnds = s.BlockShowLineEnds;
    ctx->columnBlock = EditOptionsAt(view->EWnd).ColumnBlocking != 0;
    ctx->foundLength = FoundTextLength.load();

    const int32_t* c = TextColors();
    ctx->normal = ColourByte(c[kNormalFore], c[kNormalBack]);
    ctx->reversed = ColourByte(c[kNormalBack], c[kNormalFore]);
    ctx->selected = ColourByte(c[kBlockFore], c[kBlockBack]);
    ctx->highlight = ColourByte(c[kHighlightFore], c[kHighlightBack]);
    ctx->margin = ColourByte(c[kMarginFore], c[kMarginBack]);

    LONG cols = VisibleColumns(view);
    ctx->wrapShown = (buf->ViewWrap && buf->ReadOnly) || (buf->WordWrap && !buf->ReadOnly);
    // With 80 columns, a wrap column of 73 puts the margin area at 72; one of 100 lies outside the
    // view, so the area starts at 81.
    if (!buf->WndWrap && ctx->wrapShown)
        ctx->wrapPosition = cols < buf->WrapColumn ? cols + 1 : std::clamp<LONG>(buf->WrapColumn - 1, 0, ctx->maxLineLen);
    else
        ctx->wrapPosition = cols + 1;
    ctx->rowLimit = buf->WndWrap ? cols : ctx->maxLineLen - 1;
    return true;
}

ComposedRow ComposeTextRow(const RowContext& ctx, RowWorkArea& area, LONG offset, LONG row) {
    EditCursor* cur = ctx.cur;
    EditBuffer* buf = ctx.buf;
    const LONG cols = VisibleColumns(ctx.view), hs = HorizontalScroll(cur), L = ctx.rowLimit;
    const LONG textLen = buf->TextLen;
    const bool wndWrap = buf->WndWrap != 0;

    // Colours before the characters: normal, then a marked line, the
    // reversed Clipboard view or the margin area.
    area.Fill(hs, cols + 1, ctx.normal);
    if (!wndWrap && !buf->LoadingFile && buf->LineMarks) {
        LONG line = cur->TopLine + row - 1;
        if (line >= 0 && line < buf->LineMarksSize / LONG(sizeof(LONG)) && buf->LineMarks[line]) area.Fill(hs, cols + 1, ctx.highlight);
    }
    if (ctx.main->MainWnd == kClipboardSlot) area.Fill(hs, cols + 1, ctx.reversed);
    else if (!wndWrap && ctx.wrapShown) area.Fill(ctx.wrapPosition, cols + 1, ctx.margin);

    const LONG blockBegin = cur->BlockBegin.offset, blockEndOffset = cur->BlockEnd.offset;
    const LONG lo = std::min(cur->BlockBegin.column, cur->BlockEnd.column);
    const LONG hi = std::max(cur->BlockBegin.column, cur->BlockEnd.column);
    const bool hasBlock = HasBlock(cur);
    const LONG found = ctx.foundLength, cursor = cur->CursorOffset;

    LONG i = 0, blockStart = -1, blockEnd = -1, foundStart = -1, foundEnd = -1, tabStart = -1;
    bool lineEnd = false, afterTab = false;
    while (i < L) {
        // Tested before the text-end break, so that a cursor standing behind the last character is
        // marked too.
        if (offset == cursor && cur->CursorMark) {
            area.SetColour(afterTab && tabStart > 0 ? tabStart : i, ctx.highlight);
            cur->CursorMarkLine = cur->CursorLine;
        }
        if (offset >= textLen) break;
        BYTE c = BufferCharAt(buf, offset);
        // Both ends count, so blockEnd comes to rest on the column after the last block character
        // and serves as an exclusive end: a block from 10 to 13 in a row starting at 10 gives 0
        // and 3, width 3. The found range works the same way.
        const bool inStream = blockBegin <= offset && offset <= blockEndOffset;
        const bool inColumn = ctx.columnBlock && inStream && lo < i + 1 && i + 1 < hi;
        if (inStream) {
            if (blockStart < 0) blockStart = i;
            blockEnd = i;
        }
        if (found != 0 && cursor <= offset && offset <= cursor + found) {
            if (foundStart < 0) foundStart = i;
            foundEnd = i;
        }
        if (wndWrap) {
            // Fixed slices of the window's width: every byte is a character.
            area.Put(i, c ? c : ' ');
            if (offset < blockEndOffset) blockEnd = cols;
        } else if (c == '\n') {
            if (offset < blockEndOffset) blockEnd = hs + cols + 1;
            if (ctx.visibleLineEnds) {
                area.Put(i++, c);
            } else if (ctx.visibleBlockLineEnds && inStream && (!ctx.columnBlock || (lo < i + 1 && i + 1 < hi))) {
                area.Put(i++, c);
            } else if (offset > 0 && BufferCharAt(buf, offset - 1) == '\r') {
                --offset;  // the carriage return stored before is not shown
                if (i > 0) --i;
            }
            lineEnd = true;
            break;
        } else if (c == '\t') {
            tabStart = i;
            // Inside a column block the block setting decides; in a plain block it does so only
            // when tabs are not shown generally, so there it can add marks but not remove them.
            bool blockRule = (hasBlock && !ctx.visibleTabs && !ctx.columnBlock && inStream) || inColumn;
            bool visible = blockRule ? ctx.visibleBlockTabs : ctx.visibleTabs;
            area.Put(i++, visible ? kVisibleTab : ' ');
            while (i % ctx.tabSize != 0) area.Put(i++, ' ');
            --i;  // the column stands on the last stored blank
        } else if (c == ' ' || c == 0) {
            bool blockRule = (hasBlock && !ctx.visibleSpaces && !ctx.columnBlock && inStream) || inColumn;
            bool visible = blockRule ? ctx.visibleBlockSpaces : ctx.visibleSpaces;
            area.Put(i, visible ? kVisibleBlank : ' ');
        } else {
            area.Put(i, c);
        }
        afterTab = !wndWrap && c == '\t';
        ++offset;
        ++i;
    }

    // A found text that reaches the text end is coloured to the end of the
    // row's text, as a block is (its last character would be left out).
    if (foundStart >= 0 && offset >= textLen && cursor + found >= textLen) foundEnd = i;
    if (!ctx.columnBlock && blockBegin != blockEndOffset) {
        // A block running past the row is coloured to the row limit, or to the margin in a
        // read-only wrapped view. One ending at the text end needs the other case, as the loop
        // stops before that offset: "abc" with a block from 0 to 3 leaves blockEnd at 2, corrected
        // to 3.
        if (offset < textLen && offset < blockEndOffset)
            blockEnd = wndWrap ? L : (ctx.wrapShown && buf->ReadOnly) ? ctx.wrapPosition : L;
        else if (blockEndOffset == textLen)
            blockEnd = i;
    }
    // offset already points at the first character not shown; with a limit of 80 from offset 0 it
    // is 80 and goes back to 79.
    if (!lineEnd && i >= L) --offset;  // the next row continues the line
    ComposedRow result;
    area.Terminate(i);
    if (i <= 0) {
        area.Put(0, ' ');
        area.Terminate(1);
    }
    result.textLength = std::max<LONG>(area.Clamp(i), 1);
    if (ctx.columnBlock && blockStart >= 0 && blockEnd >= 0) {
        // The colour follows the columns, not the characters found: lo 3 and hi 7 fill indexes 2
        // to 5, also where the line is shorter.
        blockStart = std::max<LONG>(lo, 1) - 1;
        blockEnd = std::min(hi, ctx.maxLineLen) - 1;
    }
    if (blockStart >= 0 && blockEnd >= 0 && !cur->BlockHidden) area.Fill(blockStart, blockEnd - blockStart, ctx.selected);
    if (foundStart >= 0 && foundEnd >= 0 && cur->FoundText) area.Fill(foundStart, foundEnd - foundStart, ctx.highlight);
    // Steps from the carriage return back onto the newline. For a row "ab\r\n" at offset 0, the
    // newline at 3 moved offset to 2 and i to 2; here offset becomes 3 again, so the next row
    // starts at 4.
    if (lineEnd && i < L && offset < textLen && BufferCharAt(buf, offset) == '\r' && !ctx.visibleLineEnds) ++offset;
    result.offset = offset;
    result.lineEnd = lineEnd;
    return result;
}

ComposedRow ComposeHexRow(const RowContext& ctx, RowWorkArea& area, LONG offset) {
    EditCursor* cur = ctx.cur;
    EditBuffer* buf = ctx.buf;
    const LONG cols = VisibleColumns(ctx.view), hs = HorizontalScroll(cur);
    const LONG textLen = buf->TextLen;
    area.Fill(hs, cols + 1, ctx.normal);
    ComposedRow result;
    result.offset = offset + 15;  // the next row is 16 bytes on
    if (offset < 0 || offset >= textLen) {
        area.Put(0, ' ');
        return result;
    }
    const LONG n = offset + 16 >= textLen ? std::max<LONG>(textLen - offset, 0) : 16;
    area.Fill(0, 9, ctx.reversed);

    // The offset column: a blank, the offset in upper-case hex, blanks.
    char label[16];
    // Both formats give 11 characters, the number the loop copies: offset 0x1A0 becomes a blank,
    // 00001A0 and three blanks.
    if (offset <= 0xFFFFFFF) std::snprintf(label, sizeof label, " %7.7X   ", unsigned(offset));
    else std::snprintf(label, sizeof label, " %8.8X  ", unsigned(offset));
    for (LONG k = 0; k < 11; ++k) area.Put(k, BYTE(label[k]));

    const LONG blockBegin = cur->BlockBegin.offset, blockEndOffset = cur->BlockEnd.offset;
    const LONG found = ctx.foundLength, cursor = cur->CursorOffset;
    const bool cursorInHex = ctx.hex && ctx.hex->Pane == 1;
    LONG blockStart = -1, blockEnd = -1, foundStart = -1, foundEnd = -1;
    for (LONG j = 0; j < n; ++j) {
        LONG pos = offset + j;
        // Unlike in the text row the end offset is excluded, so blockEnd is the last marked byte
        // itself, and the fills below count it in.
        if (blockBegin <= pos && pos < blockEndOffset) {
            if (blockStart < 0) blockStart = j;
            blockEnd = j;
        }
        if (found != 0 && cursor <= pos && pos < cursor + found) {
            if (foundStart < 0) foundStart = j;
            foundEnd = j;
        }
        // Without a block the byte under the cursor is shown in the pane
        // that does not hold the cursor.
        if (blockBegin == blockEndOffset && pos == cursor) {
            // Byte j has its digits at 11 + 3j and 12 + 3j and its character at 62 + j; byte 5 is
            // at 26, 27 and 67.
            if (cursorInHex) {
                area.SetColour(62 + j, ctx.highlight);
            } else {
                area.SetColour(11 + 3 * j, ctx.highlight);
                area.SetColour(12 + 3 * j, ctx.highlight);
            }
        }
        BYTE b = BufferCharAt(buf, pos);
        area.Put(11 + 3 * j, BYTE(kHexDigits[b >> 4]));
        area.Put(12 + 3 * j, BYTE(kHexDigits[b & 15]));
        area.Put(13 + 3 * j, ' ');
        area.Put(62 + j, b ? b : ' ');
    }
    // A last row of 8 bytes is blanked from 35 and from 70, so both panes keep their full width.
    for (LONG k = 11 + 3 * n; k < 62; ++k) area.Put(k, ' ');
    for (LONG k = 62 + n; k < kHexRowLength; ++k) area.Put(k, ' ');
    area.Terminate(kHexRowLength);
    result.textLength = kHexRowLength;

    if (blockStart >= 0 && blockEnd >= 0 && !cur->BlockHidden) {
        // The + 2 covers the last byte's digits but not the blank after it: bytes 2 to 4 fill 17
        // to 24, and 64 to 66 in the character pane.
        area.Fill(11 + 3 * blockStart, 3 * (blockEnd - blockStart) + 2, ctx.selected);
        area.Fill(62 + blockStart, blockEnd - blockStart + 1, ctx.selected);
    }
    if (foundStart >= 0 && foundEnd >= 0 && cur->FoundText) {
        area.Fill(11 + 3 * foundStart, 3 * (foundEnd - foundStart) + 2, ctx.highlight);
        area.Fill(62 + foundStart, foundEnd - foundStart + 1, ctx.highlight);
    }
    return result;
}
