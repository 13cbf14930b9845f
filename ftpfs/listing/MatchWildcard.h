// DOS-style wildcard match of a file name, case-insensitive: "*" stands for
// any run of characters, "?" for one character or for nothing at the end of
// the name, and a trailing ".*" also matches names without a dot. The walk
// is the file system's (os2/internal/WildcardMatch.h), with the dot an
// ordinary character.
#pragma once
#include <string>
#include <string_view>

namespace skiffd {

// Upper-cases the pattern in place; answers 0 when the name matches, 1 when
// not. An empty pattern matches nothing.
int MatchWildcard(std::string_view name, std::string& pattern);

}  // namespace skiffd
