// The settings the text engine reads, and the process-wide values that the
// engine's operations share. The settings record of the editor's start-up
// fills EngineSettings at start and after the options change.
#pragma once
#include <atomic>
#include "os2/types.h"

struct EngineSettings {
    LONG TabSize = 8;
    LONG MaxLineLen = 1024;         // columns stay below it
    LONG PageOverlap = 1;           // lines kept in view when paging
    LONG WrapCursor = 1;            // the cursor wraps at the line end
    LONG UndoMaxSize = 500;         // undo ring limit in KB
    BYTE LineEndMode = 1;           // 1 CR LF, 2 LF
    LONG FillWithTabs = 0;
    LONG LeftMargin = 2;            // pixels left of the text
    LONG SaveBak = 0;               // a save keeps the previous version as ".bak"
    LONG AutoSave = 0;              // modified buffers are copied to ".bka" files
    LONG AutoSaveTime = 3;          // minutes between autosaves
    LONG AutosaveMinuteMs = 60000;  // the length of an autosave minute (tests shorten it)
    LONG DiscardCmdEAs = 0;         // a saved ".cmd" file loses its EAs
    LONG AutoLock = 0;              // loaded files stay open against writing
    LONG SmartWrap = 1;             // reflow keeps the indentation of a paragraph
    LONG SortCaseSensitive = 1;
    LONG SortAscending = 1;
};

EngineSettings& Settings();

// The offset a long operation wants to find again and the net bytes
// inserted minus deleted at or before it since it began. One long operation
// uses them at a time.
extern LONG TrackedOffset;
extern LONG TrackedShift;

// The process-wide find and replace state. One find or replace runs at a
// time; its thread and the window thread share these values, so each is an
// atomic with its writers named beside it.
struct FindState {
    FindState() = default;
    // Copies the values one by one (tests start from a fresh state).
    FindState& operator=(const FindState& other);

    // Length of the current pattern, 1 for an empty find text; kept after
    // the search ends and read by ScrollToCursor. Written by PrepareSearch.
    std::atomic<LONG> PatternLen{0};
    // A line or word selected with SelectLine or SelectWord also becomes the
    // find text. Written by the find dialogs, the edit window and UnmarkBlock.
    std::atomic<LONG> SelectionFinds{0};
    // 0 none, 1 find (or a selection became the find text), 2 replace.
    // Written by the search threads, the selection and UnmarkBlock.
    std::atomic<LONG> LastSearchKind{0};
    // Successive single finds ("Found: %d"); written by the find thread, the
    // Find dialog and the FindNext/FindPrev commands.
    std::atomic<LONG> FoundCount{0};
    // Stop request: set by the window thread (Esc, a click, a closing
    // window, Cancel in the replace query), cleared by the threads at start.
    std::atomic<LONG> SearchAbort{0};
    // The search target: main window slot, edit window index, buffer index
    // (SetSearchTarget, on the window thread before a thread starts).
    std::atomic<LONG> TargetMain{0};
    std::atomic<LONG> TargetEdit{0};
    std::atomic<LONG> TargetBuffer{0};
    // The replace query dialog while it exists (window thread) and the
    // answer of the question open now (written under the query's lock).
    std::atomic<HWND> ReplaceQueryWnd{0};
    std::atomic<LONG> QueryAnswer{0};
};
FindState& Finds();

// Length of the text the find and replace threads found at the cursor, 0
// none (the found-text mark): written by those threads, read by the painter.
extern std::atomic<LONG> FoundTextLength;
