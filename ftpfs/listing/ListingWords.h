// Word cursor over one listing line. A word is a run of characters other
// than blank (or tab) and NUL; numbers are read as decimal digits from the
// start of a text, stopping at the first other character.
#pragma once
#include <cstdint>
#include <string_view>

namespace skiffd {

inline bool IsListingBlank(char c) { return c == ' ' || c == '\t'; }

class ListingWords {
public:
    explicit ListingWords(std::string_view line) : line_(line) {}

    // The next word: the rest of the current word and the blanks after it are
    // skipped first. Empty at the end of the line.
    std::string_view Next() {
        while (pos_ < line_.size() && !IsListingBlank(line_[pos_]) && line_[pos_] != '\0') ++pos_;
        while (pos_ < line_.size() && IsListingBlank(line_[pos_])) ++pos_;
        size_t start = pos_;
        while (pos_ < line_.size() && !IsListingBlank(line_[pos_]) && line_[pos_] != '\0') ++pos_;
        std::string_view word = line_.substr(start, pos_ - start);
        pos_ = start;  // stays on the word, so the next call skips it
        return word;
    }

    // The rest of the line after the current word and the blanks behind it.
    std::string_view RestAfterWord() {
        while (pos_ < line_.size() && !IsListingBlank(line_[pos_]) && line_[pos_] != '\0') ++pos_;
        while (pos_ < line_.size() && IsListingBlank(line_[pos_])) ++pos_;
        return line_.substr(pos_);
    }

    // The rest of the line after the current word and the one blank behind
    // it: what follows may begin with blanks of its own (a name " a.txt").
    std::string_view RestAfterWordAndBlank() {
        while (pos_ < line_.size() && !IsListingBlank(line_[pos_]) && line_[pos_] != '\0') ++pos_;
        if (pos_ < line_.size() && IsListingBlank(line_[pos_])) ++pos_;
        return line_.substr(pos_);
    }

    // Puts the cursor on an offset of the line (the word starting there is current).
    void MoveTo(size_t offset) { pos_ = offset < line_.size() ? offset : line_.size(); }

    // The first word of the line.
    std::string_view First() {
        pos_ = 0;
        while (pos_ < line_.size() && IsListingBlank(line_[pos_])) ++pos_;
        size_t start = pos_;
        while (pos_ < line_.size() && !IsListingBlank(line_[pos_]) && line_[pos_] != '\0') ++pos_;
        std::string_view word = line_.substr(start, pos_ - start);
        pos_ = start;
        return word;
    }

private:
    std::string_view line_;
    size_t pos_ = 0;
};

// Decimal number from the start of the text; saturates instead of wrapping.
inline uint64_t ListingNumber(std::string_view text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        unsigned digit = unsigned(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// The number at an offset of the text; 0 when the text is shorter.
inline int ListingNumberAt(std::string_view text, size_t offset) {
    if (offset >= text.size()) return 0;
    uint64_t v = ListingNumber(text.substr(offset));
    return v > 1000000 ? 1000000 : int(v);
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace skiffd
