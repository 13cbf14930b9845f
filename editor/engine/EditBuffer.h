// The record of one buffer: a file's name and flags, its text as a chain of
// text blocks, its line marks and its undo ring.
#pragma once
#include <atomic>
#include "editor/engine/Memory.h"
#include "os2/types.h"

constexpr LONG kMaxBlockSize = 8192;     // a text block never holds more
constexpr LONG kNewBlockSize = 1000;     // first allocation of a new block
constexpr LONG kFileNameSize = 260;

// Descriptor of one text block of the chain. Free descriptors (used -1) stay
// in the array and are reused before it grows.
struct TextList {
    LONG previous = -1;     // index of the previous block, -1 for the first
    LONG next = -1;         // index of the next block, -1 for the last
    char* data = nullptr;   // the block's bytes
    LONG used = -1;         // bytes of text; -1 marks a free descriptor
    LONG allocated = 0;     // size of the allocation
};

struct EditBuffer {
    EditBuffer() {
        for (LONG& s : ShownIn) s = -1;
    }
    EditBuffer(const EditBuffer&) = delete;
    EditBuffer& operator=(const EditBuffer&) = delete;
    ~EditBuffer();

    LONG mWnd = 0;                  // owning main window 0-11
    LONG eWnd = 0;                  // edit window it was created for
    bool Modified = false;
    bool Locked = false;
    bool ReadOnly = false;              // view mode: no undo, never modified
    bool FileOnDisk = true;
    bool MarksSaved = false;
    bool UndoFull = false;
    bool NotUndoable = false;
    bool WordWrap = false;
    bool ViewWrap = false;
    bool WndWrap = false;
    // Written by the line-wrap thread while it runs; read by the executors.
    std::atomic<bool> Wrapping{false};
    bool Wrapped = false;
    // Written by the load thread; the window thread clears it (Esc) to stop
    // the load.
    std::atomic<bool> LoadingFile{false};
    bool Reloaded = false;
    bool Displayed = false;
    bool LineEndIsLF = false;
    bool LineEndIsCRLF = true;
    bool LoadNullAsSpace = false;
    bool FileIsHex = false;
    bool IsText = true;
    char FileName[kFileNameSize] = {};
    LONG ShownIn[20];
    LONG WrapColumn = 78;
    HFILE hFile = 0;
    HEV LoadSem = 0;
    HEV AutosaveSem = 0;
    LONG TextLen = 0;
    LONG LineFeeds = 0;
    LONG Lines = 1;
    char AutosaveName[kFileNameSize] = {};
    qp::Area<TextList> TextLists;

    // Undo ring state: byte positions inside UndoBuffer.
    LONG UndoHead = 0;              // next record goes here; current position
    LONG UndoCapacity = 0;          // recorded size of the allocation
    LONG UndoTail = 0;              // oldest record
    LONG UndoLast = 0;              // newest record written
    LONG UndoUsed = 0;              // fill after the last change, for status

    qp::Area<LONG> LineMarks;       // one entry per line number
    qp::Area<LONG> SavedMarks;
    qp::Area<LONG> CollectorMap;    // Collector line -> source line
    LONG LineMarksSize = 0;         // bytes
    LONG SavedMarksSize = 0;        // bytes (ours: bounds the saved copy)
    LONG CollectorMapSize = 0;      // bytes
    qp::Area<char> UndoBuffer;
    qp::Area<char> Scratch;         // receives the bytes of each deletion
    LONG ScratchSize = 0;
    SHORT UndoDepth = 0;
    LONG NumTextLists = 0;          // descriptors in TextLists
    LONG TextListsCapacity = 0;     // ours: descriptors allocated
    LONG FreeListHint = 0;          // ours: no free descriptor below this index
    LONG FirstListHint = 0;         // ours: first block of the chain, when still so
    LONG LastListHint = 0;          // ours: last block of the chain, when still so
    LONG CacheList = 0;             // access cache: descriptor
    LONG CacheOffset = 0;           // access cache: offset inside the block
    LONG CachePos = 0;              // access cache: text offset
    // Ours: a read window over the cache block (its bytes, the text offset
    // of its start and its length), so that sequential reads touch no
    // descriptor. Kept by SetAccessCache; every engine function that changes
    // blocks closes it (CacheLen 0). Code that changes a block's bytes or
    // used count itself calls InvalidateAccessCache.
    const char* CacheData = nullptr;
    LONG CacheBase = 0;
    LONG CacheLen = 0;

    // Ours: set once undo records were dropped or a change went unrecorded
    // since the buffer was emptied or loaded. Undoing to an empty ring then
    // does not bring the text back to the file, so Modified stays.
    bool UndoLost = false;

    // Ours: the load stopped before the end of the file (Esc, or the file
    // ended early); the text is not the file's and must not be saved over it.
    bool PartialLoad = false;
    // Ours: word wrap was switched off for a ".sys" file in this buffer and
    // comes back on with the next file loaded into it.
    bool WrapRestore = false;
};

// Puts the buffer into its empty state: one empty block, fresh undo ring,
// scratch area and Collector map. Returns 0 when memory ran out (the buffer
// then holds no text). ReadOnly and LoadNullAsSpace are kept.
BOOL ResetBufferText(EditBuffer* buf);

// Frees the undo buffer, every block, the descriptor array, the scratch
// area, the line marks, saved marks and Collector map; counts stay.
void FreeBufferText(EditBuffer* buf);
