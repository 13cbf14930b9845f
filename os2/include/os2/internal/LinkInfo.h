// Symbolic links, which the platform's file calls follow like the files
// they name: walkers of folder trees ask here so that they count a link
// without going through it.
#pragma once
#include <string_view>

namespace os2 {

// True when the last component of a name (drive form or Linux path) is a
// symbolic link, whatever it points to (or whether it points anywhere).
bool IsSymbolicLink(std::string_view name);

}  // namespace os2
