// The text of a multi-line entry field and its lines as shown: the text
// with LF line ends, and the start of every shown line, hard or wrapped at
// a width. An edit lays out again only the paragraphs it touched, so that
// a keystroke in a megabyte of text stays cheap.
#pragma once
#include "os2/types.h"
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace os2::dlg {

// How wide characters are drawn: a width per byte value and the tab stop.
struct MleMetrics {
    std::array<LONG, 256> width{};  // pixels per character
    LONG tabStop = 64;              // pixels between tab stops
    LONG wrapWidth = 0;             // pixels of a line when wrapping, 0: no wrapping
    bool operator==(const MleMetrics&) const = default;
};

class MleText {
public:
    MleText();

    const std::string& Text() const { return text_; }
    size_t Length() const { return text_.size(); }

    // Replaces count characters at pos (both clamped to the text) by with.
    void Replace(size_t pos, size_t count, std::string_view with);
    // New widths or wrap width: lays everything out again.
    void SetMetrics(const MleMetrics& m);
    const MleMetrics& Metrics() const { return m_; }

    // Shown lines: at least one; LineStart(n) for n >= LineCount() is Length().
    size_t LineCount() const { return starts_.size(); }
    size_t LineStart(size_t line) const;
    // End of a shown line's text, before its line end (if it has one).
    size_t LineTextEnd(size_t line) const;
    size_t LineOf(size_t pos) const;
    // True when the line before this one ended in a wrap, not a line end.
    bool StartsSoft(size_t line) const;

    // Pixels from the line start to pos (pos within the line).
    LONG XOf(size_t pos) const;
    // The position in a line nearest to x pixels from its start.
    size_t PosAt(size_t line, LONG x) const;
    // Widest line met so far, in pixels (for the horizontal scroll range).
    LONG WidestLine() const { return widest_; }

private:
    LONG Advance(LONG x, unsigned char c) const;
    // Starts of the shown lines of the paragraph [from, end) after from.
    void Wrap(size_t from, size_t end, std::vector<size_t>& out);
    LONG Width(size_t from, size_t to) const;

    std::string text_;
    std::vector<size_t> starts_;
    MleMetrics m_;
    LONG widest_ = 0;
};

}  // namespace os2::dlg
