// Collects the edits a conversion makes to a stretch of the text and
// applies them a stretch at a time (RewriteRange), so that a conversion of
// millions of runs moves the text a few times rather than once per run.
// Edits come in ascending order and do not overlap; their offsets are
// those of the text as it is until the next Flush. A saved position inside
// an edited run moves to the start of its replacement, one at its end to
// the end of the replacement.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

namespace qp {

class Rewriter {
public:
    // flags as for RewriteRange (kNoUndo); the edits start at or after
    // offset `from`, which is on line `line`.
    Rewriter(EditCursor* cur, LONG flags, LONG from = 0, LONG line = 1)
        : cur_(cur), flags_(flags), knownOffset_(from), knownLine_(line) {}

    // Replaces oldLength bytes at the offset by the text. False when memory
    // ran out.
    bool Replace(LONG offset, LONG oldLength, std::string_view text);
    // Applies the pending edits. Returns the change in length they made
    // (offsets behind them move by it); sets *ok to false when memory ran
    // out (nothing of the pending edits was applied then).
    LONG Flush(bool* ok = nullptr);

    // A copy of the text from the offset on that the unchanged bytes
    // between edits may be taken from (null: read from the text).
    void SetSource(const char* data, LONG offset) {
        source_ = data;
        sourceOffset_ = offset;
    }

    bool Pending() const { return !edits_.empty(); }
    // Bytes of the pending replacement text and where the pending stretch
    // ends in the text as it is.
    size_t PendingSize() const { return text_.size(); }
    LONG PendingEnd() const { return end_; }
    // Whether a flush is due before an edit at the offset: the stretch is
    // large, or the offset lies far behind it.
    bool FlushDue(LONG offset) const {
        return Pending() && (text_.size() >= kStretch || offset - end_ > kGap);
    }

private:
    static constexpr size_t kStretch = 64 * 1024;
    static constexpr LONG kGap = 4096;
    struct Edit {
        LONG oldStart, oldEnd, newStart, newEnd;
    };
    EditCursor* cur_;
    LONG flags_;
    LONG knownOffset_;  // an offset whose line is known, at or before the next stretch
    LONG knownLine_;
    LONG start_ = 0;   // where the pending stretch starts
    LONG startLine_ = 1;
    LONG end_ = 0;     // the end of its last edit
    std::string text_;
    std::vector<Edit> edits_;
    const char* source_ = nullptr;
    LONG sourceOffset_ = 0;
};

} // namespace qp
