// Names and paths as the FTP file system's requests carry them. The daemon
// turns "\" into "/" and puts names into FTP command lines, so a Linux name
// that holds a backslash or a control character cannot be served.
#pragma once
#include <string>
#include <string_view>

namespace os2::fsd {

// 0 when a single name (one path element) may be sent to the daemon;
// EINVAL for an empty name, "/" inside it, a backslash, NUL, CR, LF or any
// other control character (below 0x20, and 0x7F).
int CheckName(std::string_view name);

// The request path of a Linux path below the mount ("/a/b") on drive
// `letter`: "X:\a\b" ("X:\" for "/"). Answers 0, or ENAMETOOLONG when the
// path does not fit the record's 260-byte path field with its NUL.
int DrivePath(char letter, std::string_view linuxPath, std::string& out);

// The Linux path of a child: parent "/" + name, or parent + "/" + name.
std::string ChildPath(std::string_view parent, std::string_view name);

}  // namespace os2::fsd
