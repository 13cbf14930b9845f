// The worker threads and file operations that the text commands start but
// that live with other parts of the engine: save and backup, line wrap and
// reflow, conversions, sort, find and replace. Each part fills in its
// entries; a command whose entry is missing does nothing (and a save that
// cannot run counts as failed, so that no edit is dropped for it).
#pragma once
#include "EditBuffer.h"
#include "EditCursor.h"
#include <string>
#include "os2/types.h"

struct TextView;

struct TextWorkers {
    // Save (the file's name; autosave 0): 1 when the text was written.
    BOOL (*SaveFile)(EditBuffer* buf, const std::string& name, BOOL autosave) = nullptr;
    // The save question before a buffer is dropped: 1120 Yes, 1122 No, 2 Cancel.
    LONG (*QuerySaveBuffer)(EditBuffer* buf, LONG eWnd) = nullptr;
    BOOL (*MakeAutosaveName)(EditBuffer* buf, LONG mWnd, const std::string& name) = nullptr;

    // Line wrap and reflow.
    BOOL (*StartLineWrap)(TextView* view, LONG eWnd) = nullptr;
    void (*UnwrapLines)(EditCursor* cur, LONG lines) = nullptr;
    BOOL (*StartReflowThread)(EditCursor* cur) = nullptr;                // FormatAll, FormatParagraphsInBlock
    BOOL (*StartAddParagraphBreaksThread)(EditCursor* cur) = nullptr;

    // Conversions and sort; the two commands ask their dialogs themselves.
    BOOL (*StartBlockWhitespaceThread)(EditCursor* cur, BOOL toTabs) = nullptr;
    BOOL (*StartConvertLineEndsThread)(EditCursor* cur, LONG mode) = nullptr;
    BOOL (*TranslateCodepageCommand)(EditCursor* cur) = nullptr;
    BOOL (*SortCommand)(EditCursor* cur, BOOL blockOnly) = nullptr;

    // Find and replace.
    void (*SetSearchTarget)(EditCursor* cur, LONG mWnd, LONG eWnd, LONG eBuf) = nullptr;
    // Dismisses and frees the find and replace dialog objects left from before.
    void (*DropSearchDialogs)() = nullptr;
    BOOL (*StartFindThread)() = nullptr;
    BOOL (*StartReplaceThread)() = nullptr;
    BOOL (*HasFindText)() = nullptr;       // the current find text is not empty
    BOOL (*HasReplaceText)() = nullptr;    // a replace text is set
};

// The installed entries.
TextWorkers& Workers();
