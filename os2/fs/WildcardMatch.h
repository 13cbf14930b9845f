// Name matching as OS/2 does it, without case: "*" matches any run of
// characters, "?" one character (or none at the end of the name or before
// its dot), "*.*" everything, and a pattern ending in "." matches names
// without an extension.
#pragma once
#include <string_view>

namespace os2::fs {

bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace os2::fs
