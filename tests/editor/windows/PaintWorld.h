// A main window in slot 0 with one edit window, its view and cursor and a
// buffer, laid out with an 8 x 16 cell: the world a row of the painter is
// composed in. The settings record, colours and error log are the test's.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/Memory.h"
#include "editor/windows/PaintSettings.h"
#include "tests/editor/engine/RecordingWindowServices.h"
#include "editor/windows/RowComposer.h"
#include "editor/engine/TextStore.h"

// Lines the painter wrote to the error log.
inline std::vector<std::string>& PaintErrorLog() {
    static std::vector<std::string> lines;
    return lines;
}

struct ComposedText {
    std::string text;       // the row's characters up to its text length
    std::string colours;    // one letter per column: n normal, b block, h highlight, m margin, r reversed, . unset
    LONG next = 0;          // the next row's offset
    bool lineEnd = false;
};

struct PaintWorld {
    MainWindow main;
    EditWindow window;
    TextView view;
    EditCursor cursor;
    std::unique_ptr<EditBuffer> buffer = std::make_unique<EditBuffer>();
    HexView hex;
    quillpad::SettingsRecord settings = quillpad::DefaultSettings(false);
    int32_t colors[kTextColorCount] = {7, 0xFF0000, 0, 13, 0, 1, 0, 15};
    RecordingWindowServices services;
    LONG slot;

    explicit PaintWorld(LONG mainSlot = 0) : slot(mainSlot) {
        Settings() = EngineSettings{};
        Settings().MaxLineLen = 4096;
        Settings().TabSize = 8;
        Settings().LeftMargin = 8;
        FoundTextLength = 0;
        PaintErrorLog().clear();
        main.MainWnd = slot;
        main.LaidOut = 1;
        main.Starting = 0;
        MainWnds[slot] = &main;
        MainWndAllocated[slot] = 1;
        main.EditWnds[0] = &window;
        main.TextViews[0] = &view;
        main.EditCursors[0] = &cursor;
        main.HexViews[0] = &hex;
        main.EWndAllocated[0] = 1;
        main.EditBuffers[0] = buffer.get();
        main.BufAllocated[0] = 1;
        main.EWndCount = main.BufCount = 1;
        window.MainWnd = view.MainWnd = cursor.mWnd = buffer->mWnd = hex.mWnd = slot;
        window.EBuf = view.EBuf = cursor.eBuf = main.EBuf = 0;
        window.Created = window.LayoutValid = 1;
        view.CellCx = 8;
        view.CellCy = 16;
        view.Descender = 4;
        view.Cols = 40;
        view.Rows = 10;
        view.CodePage = 850;
        window.ClientCx = 8 + 40 * 8;
        window.ClientCy = 10 * 16;
        for (LONG i = 0; i < kEditOptionsCount; ++i) EditOptionsAt(i) = EditOptions{};
        InstallPaintEnvironment({&settings, colors, 850, [](const std::string& t) { PaintErrorLog().push_back(t); }});
        SetWindowServices(&services);
        ResetBufferText(buffer.get());
        ResetEditCursor(&cursor);
    }
    ~PaintWorld() {
        SetWindowServices(nullptr);
        InstallPaintEnvironment({});
        qp::FailAllocationAfter(-1);
        FoundTextLength = 0;
        MainWnds[slot] = nullptr;
        MainWndAllocated[slot] = 0;
    }

    void Load(const std::string& text) {
        ASSERT_TRUE(FillBufferText(buffer.get(), text.data(), static_cast<LONG>(text.size())));
        ResetEditCursor(&cursor);
        buffer->Modified = 0;
    }

    // A stream block from offset to offset (columns and lines as the text has them).
    void Block(LONG begin, LONG end) {
        cursor.BlockBegin = {ColumnOf(begin), LineOf(begin), begin};
        cursor.BlockEnd = {ColumnOf(end), LineOf(end), end};
    }
    LONG LineOf(LONG offset) {
        LONG line = 1;
        for (LONG i = 0; i < offset; ++i) line += GetCharAt(&cursor, i) == '\n';
        return line;
    }
    LONG ColumnOf(LONG offset) {
        LONG start = offset;
        while (start > 0 && GetCharAt(&cursor, start - 1) != '\n') --start;
        return offset - start + 1;
    }

    char Letter(BYTE colour, const RowContext& ctx) const {
        if (colour == 0) return '.';
        if (colour == ctx.selected) return 'b';
        if (colour == ctx.highlight) return 'h';
        if (colour == ctx.margin) return 'm';
        if (colour == ctx.reversed) return 'r';
        if (colour == ctx.normal) return 'n';
        return '?';
    }

    // The row from `offset` on screen row `row`, its colours over `columns`
    // columns from column 0.
    ComposedText Compose(LONG offset, LONG row = 1, LONG columns = 48) {
        RowContext ctx;
        ComposedText out;
        EXPECT_TRUE(MakeRowContext(&view, &ctx));
        RowWorkArea area;
        EXPECT_TRUE(area.Allocate(ctx.WorkColumns()));
        ComposedRow r = cursor.Hexedit ? ComposeHexRow(ctx, area, offset) : ComposeTextRow(ctx, area, offset, row);
        out.text.assign(area.Text(), size_t(r.textLength));
        for (LONG i = 0; i < columns; ++i) out.colours += Letter(area.Colour(i), ctx);
        out.next = r.offset + 1;
        out.lineEnd = r.lineEnd;
        return out;
    }

    // Every row from the start of the text: the texts of the first `rows` rows.
    std::vector<std::string> Rows(LONG rows) {
        std::vector<std::string> out;
        LONG offset = 0;
        for (LONG r = 1; r <= rows; ++r) {
            ComposedText c = Compose(offset, r);
            out.push_back(c.text);
            offset = c.next;
        }
        return out;
    }
};
