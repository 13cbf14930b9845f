// The file filter's name patterns: "*" any run of characters (also none),
// "?" exactly one, every other character itself without regard to case.
#pragma once
#include <string_view>

namespace tw {

// True when the whole name matches the pattern (upper-case, as the filter
// keeps it). Time is linear in the name for each "*": a failed try goes
// back only to the last "*", never to earlier ones.
bool FilterMatch(std::string_view upperPattern, std::string_view name);

}  // namespace tw
