#include "MatchWildcard.h"

namespace skiffd {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Iterative match that backtracks to the last "*" run, so *.TXT also
// matches A.TXT.TXT (a first-occurrence search would not).
bool Matches(std::string_view name, std::string_view pattern) {
    size_t p = 0, n = 0;
    size_t starPattern = std::string_view::npos, starName = 0;
    for (;;) {
        if (p < pattern.size()) {
            char c = pattern[p];
            if (c == '*') {
                while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
                starPattern = p;
                starName = n;
                continue;
            }
            if (c == '?') {
                if (n < name.size()) ++n;
                ++p;
                continue;
            }
            if (n < name.size() && Upper(name[n]) == c) {
                ++p;
                ++n;
                continue;
            }
        } else if (n == name.size()) {
            return true;
        }
        if (starPattern == std::string_view::npos || starName >= name.size()) return false;
        n = ++starName;
        p = starPattern;
    }
}

}  // namespace

int MatchWildcard(std::string_view name, std::string& pattern) {
    for (char& c : pattern) c = Upper(c);
    if (pattern.empty()) return 1;
    std::string effective = pattern;
    if (effective.size() > 2 && effective.compare(effective.size() - 2, 2, ".*") == 0)
        effective[effective.size() - 2] = '*';
    return Matches(name, effective) ? 0 : 1;
}

}  // namespace skiffd
