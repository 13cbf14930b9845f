// A main window in slot 0 with one edit window, its view and cursor, and
// buffer 0 holding a text: the smallest world the engine works in.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "editor/engine/CursorMoves.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/Memory.h"
#include "tests/editor/engine/RecordingWindowServices.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"

// The constructor puts the addresses of these members into the global window tables, so the world
// must stay where it was built and two living worlds need different slots. The settings, find
// state and window services are global too: a second world resets or replaces them for the first
// one.
struct EngineWorld {
    MainWindow main;
    EditWindow window;
    TextView view;
    EditCursor cursor;
    std::unique_ptr<EditBuffer> buffer = std::make_unique<EditBuffer>();
    HexView hex;
    RecordingWindowServices services;
    LONG slot;

    explicit EngineWorld(LONG mainSlot = 0) : slot(mainSlot) {
        Settings() = EngineSettings{};
        Finds() = FindState{};
        TrackedOffset = -1;
        TrackedShift = 0;
        main.MainWnd = slot;
        MainWnds[slot] = &main;
        MainWndAllocated[slot] = 1;
        main.EditWnds[0] = &window;
        main.TextViews[0] = &view;
        main.EditCursors[0] = &cursor;
        main.EWndAllocated[0] = 1;
        main.EditBuffers[0] = buffer.get();
        main.BufAllocated[0] = 1;
        main.EWndCount = 1;
        main.BufCount = 1;
        window.MainWnd = view.MainWnd = cursor.mWnd = buffer->mWnd = hex.mWnd = slot;
        cursor.eBuf = 0;
        window.EBuf = view.EBuf = 0;
        view.CellCx = 8;
        view.CellCy = 14;
        window.ClientCx = 640;
        window.ClientCy = 350;
        for (LONG i = 0; i < kEditOptionsCount; ++i) EditOptionsAt(i) = EditOptions{};
        // Set by hand, not worked out from the client size, which would give 350 / 14 = 25 rows.
        view.Rows = 10;
        view.Cols = 40;
        SetWindowServices(&services);
        ResetBufferText(buffer.get());
        ResetEditCursor(&cursor);
    }
    // The services object dies with the world, so its global pointer is cleared here, along with
    // the table entries; otherwise the next test would reach dead members.
    ~EngineWorld() {
        SetWindowServices(nullptr);
        qp::FailAllocationAfter(-1);
        MainWnds[slot] = nullptr;
        MainWndAllocated[slot] = 0;
    }

    EditBuffer* buf() { return buffer.get(); }

    // Loads the bytes as a load would: full blocks, no undo, unmodified.
    void Load(const std::string& text) {
        // A failed ASSERT leaves only this function, so the calling test goes on with whatever
        // text the buffer then has.
        ASSERT_TRUE(FillBufferText(buffer.get(), text.data(), static_cast<LONG>(text.size())));
        ResetEditCursor(&cursor);
        AllocLineTags(buffer.get());
        buffer->Modified = 0;
    }

    // The whole text read back through GetCharAt.
    std::string Text() {
        std::string s;
        for (LONG i = 0; i < buffer->TextLen; ++i) s.push_back(static_cast<char>(GetCharAt(&cursor, i)));
        return s;
    }

    // The used counts of the chain in order.
    std::vector<LONG> Blocks() {
        std::vector<LONG> v;
        // A negative index ends the chain. Empty blocks are listed as 0.
        for (LONG k = FirstTextList(buffer.get()); k >= 0; k = buffer->TextLists[k].next)
            v.push_back(buffer->TextLists[k].used);
        return v;
    }

    // Checks the invariants of the chain and the cache.
    void CheckChain() {
        // One walk sums the bytes and line feeds, then compares them with the buffer's own totals.
        // With blocks of 5 and 3 bytes and the cache at offset 2 of the second, CachePos must be 5
        // + 2 = 7.
        EditBuffer* b = buffer.get();
        LONG total = 0, lf = 0, prev = -1;
        bool cacheInChain = false;
        LONG cacheStart = -1;
        for (LONG k = FirstTextList(b); k >= 0; k = b->TextLists[k].next) {
            const TextList& t = b->TextLists[k];
            ASSERT_EQ(t.previous, prev);
            ASSERT_GE(t.used, 0);
            ASSERT_LE(t.used, kMaxBlockSize);
            ASSERT_LE(t.used, t.allocated);
            ASSERT_LE(t.allocated, kMaxBlockSize);
            if (k == b->CacheList) {
                cacheInChain = true;
                cacheStart = total;
            }
            total += t.used;
            lf += CountLineFeeds(t.data, t.used);
            prev = k;
        }
        ASSERT_EQ(total, b->TextLen);
        // The text after the last line feed counts as a line, even when empty: "a\nb\n" has 3
        // lines.
        ASSERT_EQ(lf + 1, b->Lines);
        ASSERT_TRUE(cacheInChain);
        ASSERT_GE(b->CacheOffset, 0);
        ASSERT_LE(b->CacheOffset, b->TextLists[b->CacheList].used);
        ASSERT_EQ(cacheStart + b->CacheOffset, b->CachePos);
        if (b->LineMarks) {
            // The size is in bytes, four to a mark. Lines count from 1, so the highest index is
            // Lines and one more entry is needed.
            ASSERT_GE(b->LineMarksSize / 4, b->Lines + 1);
        }
    }
};
