#include "ftpfs/listing/MatchWildcard.h"

#include "os2/internal/WildcardMatch.h"

namespace skiffd {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The pattern as the walk takes it: a trailing ".*" of a pattern longer than
// two characters has its dot turned into "*" (so A.* matches every name that
// begins with A), and a "*" takes up every "*" and "?" that follows it.
std::string Prepared(const std::string& pattern) {
    std::string effective = pattern;
    if (effective.size() > 2 && effective.compare(effective.size() - 2, 2, ".*") == 0)
        effective[effective.size() - 2] = '*';
    std::string out;
    out.reserve(effective.size());
    for (char c : effective) {
        if ((c == '*' || c == '?') && !out.empty() && out.back() == '*') continue;
        out += c;
    }
    return out;
}

}  // namespace

int MatchWildcard(std::string_view name, std::string& pattern) {
    for (char& c : pattern) c = Upper(c);
    if (pattern.empty()) return 1;
    return os2::fs::WalkWildcard(Prepared(pattern), name, os2::fs::NameDots::Ordinary) ? 0 : 1;
}

}  // namespace skiffd
