// File-name matching with the wildcards "*" (any run of characters) and
// "?", without case. One walk serves both dialects the system meets: the
// file system's searches here (WildcardMatch, OS/2's rules) and the FTP
// daemon's directory searches (its MatchWildcard, which prepares the
// pattern by its own rules and walks it with dots as ordinary characters).
#pragma once
#include <string_view>

namespace os2::fs {

// How the walk reads a "." in the name.
enum class NameDots {
    // An ordinary character: "?" stands for any one character, or for
    // nothing at the end of the name.
    Ordinary,
    // The start of the extension, as OS/2 reads it: "?" never stands for
    // the dot and may stand for nothing before it or at the end, and a
    // pattern ending in "." matches a name without an extension.
    Extension,
};

// The walk: "*" backtracks to its last occurrence, so "*.TXT" also
// matches "A.TXT.TXT". No pattern is special here.
bool WalkWildcard(std::string_view pattern, std::string_view name, NameDots dots);

// OS/2's matching: the walk with the dot as extension, "*" and "*.*"
// matching every name, and "abc.*" also finding "abc", which has no
// extension at all.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace os2::fs
