// The texts of a host connection's record: the URL as shown (without the
// user part) and the record's line.
#pragma once
#include "os2/types.h"
#include <optional>
#include <string>
#include <string_view>

namespace connview {

inline constexpr size_t kHostNameMax = 254;  // HostRecord::name holds 255 bytes
inline constexpr size_t kHostUrlMax = 255;   // HostRecord::url holds 256 bytes

// The URL without its user part ("user@" or "user:****@" after the "//"):
// the part up to the masked password, or up to an '@' that comes before
// the path, goes. A text without "//" ("Meta drive") stays whole. Cut at
// kHostUrlMax.
std::string ShownUrl(std::string_view url);

// The record's line: the name, and for a host that is not a META drive
// "  -  " and the URL. Nothing while the name is empty, nor while a META
// drive's URL has not arrived.
std::optional<std::string> HostLine(std::string_view name, std::string_view url, bool notMeta);

}  // namespace connview
