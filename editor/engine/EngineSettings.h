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

// Find state of the search code that the selection operations touch.
struct FindState {
    LONG PatternLen = 0;            // length of the current search pattern
    LONG SelectionFinds = 0;        // a selection also becomes the find text
    LONG LastSearchKind = 0;        // 0 none, 1 find or selection, 2 replace
    LONG Direction = 1;             // of FindSettings: 1 forward, 2 backward
    LONG FoundCount = 0;            // finds since the direction last changed
    HWND ReplaceQueryWnd = 0;       // the replace query while it waits for an answer
};
FindState& Finds();

// Length of the text the find and replace threads found at the cursor, 0
// none; written by those threads, read by the painter.
extern std::atomic<LONG> FoundTextLength;
