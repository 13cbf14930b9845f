// The character and editing executor: every editing command below 713 and
// every typed or composed character of an edit window, with the repaints
// that follow. Runs only on the thread that owns the editor's windows.
#pragma once
#include <vector>
#include "EditCursor.h"
#include "os2/types.h"

// Command ids of the executor.
enum EditCommand : LONG {
    kTypedChar = -1, kComposedChar = -2,
    kSpace = 600, kBackSpace = 602, kDelete = 604, kDeleteWord = 606, kDeleteLine = 608,
    kDeleteToEOL = 610, kCursorDown = 612, kScrollDown = 613, kCursorUp = 614, kScrollUp = 615,
    kCursorRight = 616, kScrollRight = 617, kCursorLeft = 618, kScrollLeft = 619,
    kCursorStartOfLine = 620, kCursorEndOfLine = 621, kCursorWordRight = 622,
    kCursorWordLeft = 624, kCursorPageDown = 626, kCursorPageUp = 627, kScrollPageDown = 628,
    kScrollPageUp = 629, kCursorDocStart = 630, kCursorDocEnd = 632, kTab = 634, kNewLine = 636,
    kInsertNewLine = 638, kBeginBlock = 640, kEndBlock = 641, kBlockWord = 642, kBlockLine = 643,
    kBlockUp = 644, kBlockDown = 645, kBlockLeft = 646, kBlockRight = 647, kBlockAll = 648,
    kBlockClear = 650, kQuoteBlock = 651, kBlockWordDown = 652, kStripBlockQuotes = 653,
    kBlockWordUp = 654, kBlockWordRight = 656, kBlockWordLeft = 658, kBlockStartOfLine = 660,
    kBlockEndOfLine = 662, kBlockPageDown = 664, kBlockPageUp = 666, kBlockStartOfDoc = 668,
    kBlockEndOfDoc = 670, kBlockWordRight2 = 672, kBlockWordLeft2 = 674,
    kCopyLineToClipbrd = 676, kAddLineToClipbrd = 678, kCutLineToClipbrd = 680,
    kCutandAddLineToClipbrd = 682, kCutBlockToClipbrd = 684, kCopyBlockToClipbrd = 686,
    kPasteBlockFromClipbrd = 688, kClearBlock = 690, kAddBlockToClipbrd = 692,
    kCutAndAddBlockToClipbrd = 694, kCopyBlock = 696, kMoveBlock = 698, kDeleteBlock = 700,
    kMoveToBlock = 701, kIndentBlock = 702, kUnindentBlock = 703, kRecordMacro = 704,
    kPlayMacro = 705, kIncreaseFont = 706, kDecreaseFont = 707, kIncreaseLMargin = 708,
    kDecreaseLMargin = 709, kIncreaseRMargin = 710, kDecreaseRMargin = 711,
    kLastEditCommand = 712,
};

// Key code bits built by the key translation.
constexpr LONG kVirtualKeyBit = 0x8000;
constexpr LONG kSpaceAfterDeadKey = 16;

// 0 no dead key pending, -2 an accent waits at the cursor, -1 the last input
// was a typed character. One value for all windows.
extern LONG DeadKeyState;

// Settings the executor reads beside the engine's own.
struct ExecutorSettings {
    LONG RightMargin = 78;
    LONG UseTabs = 0;
    LONG ToolBar = 1;
    LONG ShowMenu = 1;
    char QuoteChar = '>';
};
ExecutorSettings& ExecSettings();

// One recorded call of the executor.
struct MacroStep {
    LONG command = 0;
    LONG key = 0;
    LONG character = 0;
    LONG value = 0;
};

// The keyboard macro recorder: the executor appends every call while it is on.
struct MacroRecorder {
    bool recording = false;
    std::vector<MacroStep> steps;
};
MacroRecorder& Recorder();

// What the executor asks of the window side beyond the window services.
// Each may be left null; the defaults then do nothing (or count no repeats).
struct ExecutorHooks {
    // Takes the queued key messages of the same command out of the queue
    // and returns how many there were.
    LONG (*CountRepeatedKeys)(EditCursor* cur, LONG command) = nullptr;
    // RecordMacro / PlayMacro of the keyboard macro; null toggles the
    // recorder here and replays nothing.
    void (*RecordMacro)(EditCursor* cur) = nullptr;
    void (*PlayMacro)(EditCursor* cur) = nullptr;
    void (*UpdateMenuEnables)(EditCursor* cur) = nullptr;
    void (*EnableWrapButton)(EditCursor* cur, BOOL enable) = nullptr;
    // True while Alt is held without Backspace.
    bool (*AltHeld)() = nullptr;
};
ExecutorHooks& ExecHooks();

// Runs one editing command or character. Result 0 when the command was
// refused or ended early, 1 when the repaint tail ran.
LONG DoEditCommand(EditCursor* cur, LONG command, LONG value, LONG key, LONG character);
