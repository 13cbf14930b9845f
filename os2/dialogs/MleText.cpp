// The text of a multi-line entry field and its shown lines.
#include "os2/dialogs/MleText.h"
#include <algorithm>

namespace os2::dlg {

// Keeps the text and the sorted start positions of its shown lines, from which lines, columns and
// positions are worked out. Replace lays out the paragraphs an edit touched and shifts the starts
// behind them, while SetMetrics lays out everything; both use Wrap. starts_ begins with 0 and is
// never empty, so even an empty text has one line and LineOf finds a line for each position.
MleText::MleText() {
    m_.width.fill(8);
    starts_.push_back(0);
}

LONG MleText::Advance(LONG x, unsigned char c) const {
    if (c == '\t') {
        LONG tab = std::max<LONG>(1, m_.tabStop);
        // A tab goes to the next stop and is never empty: with stops at 64, x 10 goes to 64 and x
        // 64 to 128.
        return (x / tab + 1) * tab;
    }
    return x + m_.width[c];
}

LONG MleText::Width(size_t from, size_t to) const {
    LONG x = 0;
    for (size_t i = from; i < to && i < text_.size(); ++i) x = Advance(x, static_cast<unsigned char>(text_[i]));
    return x;
}

// With characters 8 wide and wrapWidth 40, "ab cd ef" reaches 56 at the e and breaks behind the
// last blank, at 6. A word with no blank before it on its line breaks at the character that does
// not fit.
void MleText::Wrap(size_t from, size_t end, std::vector<size_t>& out) {
    size_t ls = from;
    while (ls < end) {
        size_t nl = text_.find('\n', ls);
        size_t le = (nl == std::string::npos || nl >= end) ? end : nl;
        LONG x = 0;
        size_t lineStart = ls, lastBreak = std::string::npos;
        for (size_t i = ls; i < le; ++i) {
            unsigned char c = static_cast<unsigned char>(text_[i]);
            LONG next = Advance(x, c);
            if (c == ' ' || c == '\t') {
                // Blanks may hang over the edge; the line breaks behind them.
                x = next;
                lastBreak = i + 1;
                continue;
            }
            // i > lineStart keeps a character wider than the line from making empty lines without
            // end.
            if (m_.wrapWidth > 0 && next > m_.wrapWidth && i > lineStart) {
                size_t at = (lastBreak != std::string::npos && lastBreak > lineStart) ? lastBreak : i;
                widest_ = std::max(widest_, Width(lineStart, at));
                out.push_back(at);
                lineStart = at;
                lastBreak = std::string::npos;
                // What moves to the new line is measured again from 0, because the width of a tab
                // depends on where it stands.
                x = Width(at, i);
                next = Advance(x, c);
            }
            x = next;
        }
        widest_ = std::max(widest_, x);
        // The start at end itself is not added; the caller has it already or adds it.
        if (nl == std::string::npos || nl + 1 >= end) break;
        ls = nl + 1;
        out.push_back(ls);
    }
}

void MleText::Replace(size_t pos, size_t count, std::string_view with) {
    pos = std::min(pos, text_.size());
    count = std::min(count, text_.size() - pos);
    // The paragraph's bounds are searched in the old text, before the replacement moves it.
    size_t hs = pos == 0 ? 0 : text_.rfind('\n', pos - 1) + 1;  // npos + 1 is 0
    size_t oe = text_.find('\n', pos + count);
    bool toEnd = oe == std::string::npos;
    size_t oldEnd = toEnd ? text_.size() : oe + 1;
    text_.replace(pos, count, with);
    ptrdiff_t delta = ptrdiff_t(with.size()) - ptrdiff_t(count);

    auto a = std::lower_bound(starts_.begin(), starts_.end(), hs);
    auto b = toEnd ? starts_.end() : std::lower_bound(a, starts_.end(), oldEnd);
    // In "ab", LF, "cd", LF, "ef" with starts 0, 3, 6, an LF put in at 4 shifts 6 to 7, and Wrap
    // finds 5: the starts become 0, 3, 5, 7.
    for (auto it = b; it != starts_.end(); ++it) *it = size_t(ptrdiff_t(*it) + delta);
    std::vector<size_t> fresh;
    size_t newEnd = toEnd ? text_.size() : size_t(ptrdiff_t(oldEnd) + delta);
    Wrap(hs, newEnd, fresh);
    // A text ending in a line end has an empty last line.
    if (toEnd && !text_.empty() && text_.back() == '\n' && text_.size() > hs) fresh.push_back(text_.size());
    // Kept as an index, because erase and insert make iterators invalid.
    size_t at = size_t(a - starts_.begin());
    starts_.erase(a + 1, b);
    starts_.insert(starts_.begin() + ptrdiff_t(at) + 1, fresh.begin(), fresh.end());
}

void MleText::SetMetrics(const MleMetrics& m) {
    if (m == m_) return;
    m_ = m;
    // The widest line only grows during edits; a new layout starts it afresh.
    widest_ = 0;
    starts_.assign(1, 0);
    std::vector<size_t> fresh;
    Wrap(0, text_.size(), fresh);
    if (!text_.empty() && text_.back() == '\n') fresh.push_back(text_.size());
    starts_.insert(starts_.end(), fresh.begin(), fresh.end());
}

size_t MleText::LineStart(size_t line) const { return line < starts_.size() ? starts_[line] : text_.size(); }

bool MleText::StartsSoft(size_t line) const {
    return line > 0 && line < starts_.size() && starts_[line] > 0 && text_[starts_[line] - 1] != '\n';
}

size_t MleText::LineTextEnd(size_t line) const {
    if (line + 1 >= starts_.size()) return text_.size();
    size_t next = starts_[line + 1];
    // A hard line leaves out its LF, while a wrapped one has none and runs up to the next start.
    return StartsSoft(line + 1) ? next : next - 1;
}

size_t MleText::LineOf(size_t pos) const {
    // A position equal to a line's start belongs to that line, hence upper_bound and one back.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
    return size_t(it - starts_.begin()) - 1;
}

LONG MleText::XOf(size_t pos) const { return Width(LineStart(LineOf(pos)), pos); }

size_t MleText::PosAt(size_t line, LONG x) const {
    size_t s = LineStart(line), e = LineTextEnd(line);
    LONG cx = 0;
    for (size_t i = s; i < e; ++i) {
        LONG nx = Advance(cx, static_cast<unsigned char>(text_[i]));
        // The middle of a character decides: at width 8, x 3 gives the place before it and x 4 the
        // place behind.
        if (x < (cx + nx) / 2) return i;
        cx = nx;
    }
    return e;
}

}  // namespace os2::dlg
