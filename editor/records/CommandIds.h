// The editor's command ids: what keys, menus, toolbar and status buttons
// turn into, and what the executors dispatch on. Ids up to 712 (and -1, -2)
// belong to the character and editing executor, 713 to 900 to the
// text-command executor, 901 and up to the window command handler. The
// command-name table of the key file names them with these constants.
#pragma once
#include "os2/types.h"

// Each value is written out, so adding a name moves no other id. A new id has to fall in the range
// of the executor that handles it, since the tests below go by number alone. The compiler accepts
// two names with one number, so check that a value is free before using it. The enum is unscoped
// over LONG, which lets ids be compared with plain LONG values.
enum CommandId : LONG {
    // Character and editing executor.
    kTypedChar = -1, kComposedChar = -2,
    kSpace = 600, kBackSpace = 602, kDelete = 604, kDeleteWord = 606, kDeleteLine = 608,
    // For the line and character moves the scroll form is the cursor form plus 1, as in 612 and
    // 613. The page moves differ: 626 and 627 move, 628 and 629 scroll, so the distance there is
    // 2.
    kDeleteToEOL = 610, kCursorDown = 612, kScrollDown = 613, kCursorUp = 614, kScrollUp = 615,
    kCursorRight = 616, kScrollRight = 617, kCursorLeft = 618, kScrollLeft = 619,
    kCursorStartOfLine = 620, kCursorEndOfLine = 621, kCursorWordRight = 622,
    kCursorWordLeft = 624, kCursorPageDown = 626, kCursorPageUp = 627, kScrollPageDown = 628,
    kScrollPageUp = 629, kCursorDocStart = 630, kCursorDocEnd = 632, kTab = 634, kNewLine = 636,
    kInsertNewLine = 638, kBeginBlock = 640, kEndBlock = 641, kBlockWord = 642, kBlockLine = 643,
    kBlockUp = 644, kBlockDown = 645, kBlockLeft = 646, kBlockRight = 647, kBlockAll = 648,
    // Block selection ids are not an unbroken run: kQuoteBlock 651 and kStripBlockQuotes 653 sit
    // among them. A range test from 640 to 674 would take these in as well.
    kBlockClear = 650, kQuoteBlock = 651, kBlockWordDown = 652, kStripBlockQuotes = 653,
    kBlockWordUp = 654, kBlockWordRight = 656, kBlockWordLeft = 658, kBlockStartOfLine = 660,
    kBlockEndOfLine = 662, kBlockPageDown = 664, kBlockPageUp = 666, kBlockStartOfDoc = 668,
    // Ids of their own beside kBlockWordRight 656 and kBlockWordLeft 658; code that matches one
    // pair does not match the other.
    kBlockEndOfDoc = 670, kBlockWordRight2 = 672, kBlockWordLeft2 = 674,
    kCopyLineToClipbrd = 676, kAddLineToClipbrd = 678, kCutLineToClipbrd = 680,
    kCutandAddLineToClipbrd = 682, kCutBlockToClipbrd = 684, kCopyBlockToClipbrd = 686,
    kPasteBlockFromClipbrd = 688, kClearBlock = 690, kAddBlockToClipbrd = 692,
    kCutAndAddBlockToClipbrd = 694, kCopyBlock = 696, kMoveBlock = 698, kDeleteBlock = 700,
    kMoveToBlock = 701, kIndentBlock = 702, kUnindentBlock = 703, kRecordMacro = 704,
    kPlayMacro = 705, kIncreaseFont = 706, kDecreaseFont = 707, kIncreaseLMargin = 708,
    kDecreaseLMargin = 709, kIncreaseRMargin = 710, kDecreaseRMargin = 711,
    // A bound and not a command. IsEditCommandId tests against kFirstTextCommand, so the two must
    // stay neighbours, 712 and 713.
    kLastEditCommand = 712,

    // Text-command executor. The ids named "menu" have no row in the
    // command-name table; only menus reach them.
    kFirstTextCommand = 713,
    kToggleInsert = 714, kToggleAutoIndent = 716, kToggleColumnBlock = 718, kToggleWordWrap = 724,
    kToggleSoftWrap = 725, kToggleWrapLines = 726, kToggleSmartWrapLines = 727, kSetColumnBlock = 728,
    kSetNormalBlock = 730, kToggleBlockPersistence = 732, kToggleHexEdit = 736, kToggleReadOnly = 737,
    kToggleFileLock = 738, kShowTabs = 748, kShowSpaces = 750, kShowLineEnds = 751,
    kBlockShowTabs = 752, kBlockShowSpaces = 753, kBlockShowLineEnds = 754,  // menu
    kSyncScroll = 755, kMarkSyncScroll = 756, kPersistentBuffer = 757,
    // Each run spans ten ids with only its ends named, 761 to 770 and 771 to 780, and mark 0 comes
    // last, after mark 1 and the ids between. The go-to id is the set id plus 10, so new ids must
    // not be put inside the runs.
    kSetBookMark1 = 761, kSetBookMark0 = 770, kGoToBookMark1 = 771, kGoToBookMark0 = 780,
    kUndo = 800, kRedo = 802, kUndoAll = 806, kRedoAll = 808, kBlockToUpper = 810, kBlockToLower = 811,
    kWordToUpper = 812, kWordToLower = 813, kBlockToggle = 814, kJumpToPos = 816, kJumpToLine = 818,
    kJumpToCursor = 820, kStripCharacter = 822,  // menu
    kShowCollector = 828, kClearCollector = 830, kAddToCollector = 832, kRefillCollector = 834,
    kReselectAllMarkedLines = 836, kDeselectAllMarkedLines = 838, kMarkLine = 840, kMarkLineUp = 842,
    kMarkLineDown = 844, kShowModifiedLines = 845, kCloseCollector = 846, kShowAsciiTable = 847,
    kFormatParagraph = 848, kFormatAll = 849, kSortText = 850, kSortBlock = 851,  // menu
    kAlignLineLeft = 852, kAlignLineRight = 853, kAlignLineCenter = 854, kAlignBlockLeft = 855,
    kAlignBlockRight = 856, kAlignBlockCenter = 858, kScrollBlockUp = 860, kScrollBlockDown = 862,
    kScrollBlockLeft = 864, kScrollBlockRight = 866, kFormatParagraphsInBlock = 868,
    kAddParagraphBreaks = 869, kTranslateCodepage = 870, kAddCodepageEA = 871,  // menu
    kBlockSpaceFix = 872, kBlockTabFix = 874,
    kLineEndsToCRLF = 876, kLineEndsToLF = 877, kRemoveLeadingSpaces = 878,
    kRemoveTrailingSpaces = 879,  // menu
    kReadBlock = 880, kBlockRemoveTrailingSpaces = 881,  // menu
    kWriteBlock = 882, kSetQuoteCharacter = 883, kFillColumnBlock = 887,  // menu
    kFindText = 891, kReplaceText = 892, kReplaceNext = 893, kReplaceAll = 894, kFindNext = 895,
    kFindPrev = 896, kFindHex = 897,
    // The upper bound is part of the range. Raising it to 902 or more would make IsTextCommandId
    // claim kCascadeWindows and the ids after it.
    kLastTextCommand = 900,

    // Window command handler (the ids the command-name table names).
    kCascadeWindows = 902, kStackWindows = 904, kNextWindow = 906, kPrevWindow = 908, kNextBuffer = 912,
    kPrevBuffer = 924, kFullStackBuffers = 926, kCascadeBuffers = 928, kStackBuffers = 930,
    kTileBuffers = 932, kMinimizeBuffers = 938, kBufferOptions = 940, kTarnwell = 942,
    kPersistentWindow = 950, kOpenInSameMainWindow = 954, kOpenInSameEditWindow = 956,
    kMultipleBuffers = 960, kToggleLockOnLoad = 962, kToggleDetachBuffer = 964, kDetachAllBuffers = 966,
    kAttachAllBuffers = 968, kShowClipbrd = 970, kClearClipbrd = 972, kCloseClipbrd = 974,
    kRestoreWindows = 977, kNewFile = 978, kOpenNewEditWindow = 979, kOpenNewMainWindow = 980,
    kOpenFile = 981, kNextHistoryFileUp = 982, kNextHistoryFileDown = 984, kNextFileUp = 986,
    kNextFileDown = 988, kNextFilePageUp = 990, kNextFilePageDown = 992, kTopFile = 994, kEndFile = 996,
    kCloseAndExit = 998, kClose = 999, kCloseAll = 1000, kCloseAllWindows = 1002, kDiscardAll = 1004,
    kDiscardAllWindows = 1006, kSave = 1010, kSaveAll = 1012, kSaveAllWindows = 1016, kSaveAs = 1018,
    kSaveAndClose = 1020, kSaveAndCloseAll = 1022, kSaveAndCloseAllWindows = 1024, kFileQuery = 1026,
    // The highest id named here. No constant marks the end of this group, and neither test below
    // has a case for it.
    kDeleteFile = 1028, kEAView = 1029, kPrint = 1030, kReloadBuffer = 1034, kCloseBuffer = 1038,
};

// The executor an id belongs to.
inline bool IsEditCommandId(LONG id) { return id == kTypedChar || id == kComposedChar || (id >= 0 && id < kFirstTextCommand); }
// Both ends count: 713 and 900 pass, 712 and 901 do not. No id passes both tests, and some pass
// neither: those from 901 up, and negative ones other than -1 and -2, such as -3. A caller that
// dispatches with the two tests needs a branch for what is left.
inline bool IsTextCommandId(LONG id) { return id >= kFirstTextCommand && id <= kLastTextCommand; }
