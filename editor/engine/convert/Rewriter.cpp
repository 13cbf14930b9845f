/*
 * Gathers edits into one replacement text for the stretch from the first edit to the last, then
 * swaps that stretch in with a single RewriteRange. Replace adds the unchanged bytes since the
 * last edit and then the new ones; Flush hands everything over and starts empty again. Offsets
 * given after a Flush must already include the length change it returned.
 */
#include "editor/engine/convert/Rewriter.h"
#include <algorithm>
#include <new>
#include "editor/engine/EngineContext.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"

namespace qp {

bool Rewriter::Replace(LONG offset, LONG oldLength, std::string_view text) {
    EditBuffer* buf = BufferOf(cur_);
    if (!buf) return false;
    try {
        if (edits_.empty()) {
            // The line of the stretch, counted on from the last one known.
            if (offset > knownOffset_) knownLine_ += ScanCountLineFeeds(buf, knownOffset_, offset);
            knownOffset_ = offset;
            start_ = end_ = offset;
            startLine_ = knownLine_;
            text_.clear();
        }
        // The unchanged bytes between the last edit and this one.
        LONG gap = offset - end_;
        if (gap > 0) {
            if (source_ && end_ >= sourceOffset_) {
                text_.append(source_ + (end_ - sourceOffset_), static_cast<size_t>(gap));
            } else {
                size_t at = text_.size();
                text_.resize(at + static_cast<size_t>(gap));
                CopyTextOut(buf, end_, gap, text_.data() + at);
            }
        }
        LONG newStart = start_ + static_cast<LONG>(text_.size());
        text_.append(text);
        edits_.push_back({offset, offset + oldLength, newStart, newStart + static_cast<LONG>(text.size())});
    } catch (const std::bad_alloc&) {
        return false;
    }
    end_ = offset + oldLength;
    return true;
}

LONG Rewriter::Flush(bool* ok) {
    if (ok) *ok = true;
    if (edits_.empty()) return 0;
    const std::vector<Edit>& edits = edits_;
    // Takes an offset before the edits to its place after them, using the last edit that starts at
    // or before it. With the four bytes from 10 up to 14 replaced by two, 10 and 12 go to 10, 14
    // to 12 and 20 to 18.
    auto map = [&edits](LONG old) -> LONG {
        auto it = std::upper_bound(edits.begin(), edits.end(), old,
                                   [](LONG o, const Edit& e) { return o < e.oldStart; });
        if (it == edits.begin()) return old;
        const Edit& e = *(it - 1);
        if (old < e.oldEnd || old == e.oldStart) return e.newStart;
        return old - e.oldEnd + e.newEnd;
    };
    LONG delta = static_cast<LONG>(text_.size()) - (end_ - start_);
    BOOL done =
        RewriteRange(cur_, start_, end_, text_.data(), static_cast<LONG>(text_.size()), startLine_, map, flags_);
    // Cleared after the call, since map reads edits_ by reference.
    edits_.clear();
    text_.clear();
    if (!done) {
        if (ok) *ok = false;
        return 0;
    }
    return delta;
}

} // namespace qp
