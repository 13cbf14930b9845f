// The worker threads and file operations that the text commands start but
// that live with other parts of the engine: save and backup, line wrap and
// reflow, conversions, sort, find and replace. The entries name those
// parts' functions; tests put their own in. A command whose entry is
// missing does nothing (and a save that cannot run counts as failed, so
// that no edit is dropped for it).
#pragma once
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"
#include <string>
#include "editor/engine/convert/Conversions.h"
#include "editor/engine/save/QuerySave.h"
#include "editor/engine/save/Autosave.h"
#include "editor/engine/format/Reflow.h"
#include "editor/engine/save/SaveFile.h"
#include "editor/engine/find/SearchPattern.h"
#include "editor/engine/find/SearchThreads.h"
#include "editor/engine/sort/Sort.h"
#include "editor/engine/format/ViewWrap.h"
#include "os2/types.h"

struct TextView;

struct TextWorkers {
    // Save (the file's name; autosave 0): 1 when the text was written.
    BOOL (*SaveFile)(EditBuffer* buf, const std::string& name, BOOL autosave) = qp::SaveFile;
    // The save question before a buffer is dropped: 1120 Yes, 1122 No, 2 Cancel.
    LONG (*QuerySaveBuffer)(EditBuffer* buf, LONG eWnd) = qp::QuerySaveBuffer;
    BOOL (*MakeAutosaveName)(EditBuffer* buf, LONG mWnd, const std::string& name) = qp::MakeAutosaveName;

    // Line wrap and reflow.
    BOOL (*StartLineWrap)(TextView* view, LONG eWnd) = qp::StartLineWrap;
    void (*UnwrapLines)(EditCursor* cur, LONG lines) = qp::UnwrapLines;
    BOOL (*StartReflowThread)(EditCursor* cur) = qp::StartReflowThread;   // FormatAll, FormatParagraphsInBlock
    BOOL (*StartAddParagraphBreaksThread)(EditCursor* cur) = qp::StartAddParagraphBreaksThread;

    // Conversions and sort; the two commands ask their dialogs themselves.
    BOOL (*StartBlockWhitespaceThread)(EditCursor* cur, BOOL toTabs) = qp::StartBlockWhitespaceThread;
    BOOL (*StartConvertLineEndsThread)(EditCursor* cur, LONG mode) = qp::StartConvertLineEndsThread;
    BOOL (*TranslateCodepageCommand)(EditCursor* cur) = qp::TranslateCodepageCommand;
    BOOL (*SortCommand)(EditCursor* cur, BOOL blockOnly) = qp::SortCommand;

    // Find and replace.
    void (*SetSearchTarget)(EditCursor* cur, LONG mWnd, LONG eWnd, LONG eBuf) = qp::SetSearchTarget;
    // Dismisses and frees the find and replace dialog objects left from before.
    void (*DropSearchDialogs)() = nullptr;
    BOOL (*StartFindThread)() = qp::StartFindThread;
    BOOL (*StartReplaceThread)() = qp::StartReplaceThread;
    BOOL (*HasFindText)() = qp::HasFindText;        // the current find text is not empty
    BOOL (*HasReplaceText)() = qp::HasReplaceText;  // a replace text is set
};

// The installed entries.
TextWorkers& Workers();
