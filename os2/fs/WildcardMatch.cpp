/*
 * Matches a file name against a pattern of "*" and "?" in a loop, without recursion. WildcardMatch
 * answers the two match-all patterns at once, then walks the full pattern, and may walk again
 * without a trailing ".*". A walk succeeds only when pattern and name are both used up.
 */
#include "os2/internal/WildcardMatch.h"

#include <cctype>

namespace os2::fs {
namespace {

bool SameChar(char a, char b) {
    // tolower is undefined for negative values other than EOF, so bytes above 0x7F need the cast.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool WalkWildcard(std::string_view p, std::string_view n, NameDots dots) {
    const bool extension = dots == NameDots::Extension;
    // Iterative match with one backtrack point for the last "*".
    size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
    while (ni < n.size() || pi < p.size()) {
        if (pi < p.size()) {
            char c = p[pi];
            if (c == '*') {
                starP = pi++;
                starN = ni;
                continue;
            }
            if (c == '?') {
                if (ni < n.size() && !(extension && n[ni] == '.')) ++ni;  // else it stands for nothing
                ++pi;
                continue;
            }
            if (extension && c == '.' && ni == n.size() && pi + 1 == p.size()) {
                ++pi;  // "name." matches "name"
                continue;
            }
            if (ni < n.size() && SameChar(c, n[ni])) {
                ++pi, ++ni;
                continue;
            }
        }
        // On a mismatch the last star takes one more character: "*b" on "abb" first stops after
        // "ab", then matches with the star holding "ab". starN only grows, so the loop ends.
        if (starP != std::string_view::npos && starN < n.size()) {
            pi = starP + 1;
            ni = ++starN;
            continue;
        }
        return false;
    }
    return true;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*") return true;
    if (WalkWildcard(pattern, name, NameDots::Extension)) return true;
    // "abc.*" also finds "abc", which has no extension at all.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return WalkWildcard(pattern.substr(0, pattern.size() - 2), name, NameDots::Extension);
    return false;
}

}  // namespace os2::fs
