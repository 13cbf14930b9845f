// The folder of the user's own where the platform keeps its pipes' sockets
// and the drives' mount points: $TW_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/tarnwell, else /tmp/tarnwell-<uid>. It must belong to
// the user and be closed to everyone else (mode 0700), or no pipe is made.
#pragma once
#include "os2/types.h"
#include <string>

namespace os2 {

// Why the folder cannot serve, naming it (another owner, a mode that lets
// others in, not a folder); "" when it can.
std::string RuntimeFolderProblem();

// The folder `sub` below it (for pipes, for drives' mount points), created
// 0700; rc ERROR_ACCESS_DENIED when the folder belongs to another user or
// others may enter it.
APIRET RuntimeSubdir(const std::string& sub, std::string* path);

// The socket file for a platform name ("\PIPE\SKIFF\IPC" -> ".../SKIFF%5CIPC"):
// case folded, every byte but letters, digits, '.', '-' and '_' escaped.
std::string SocketFileName(const std::string& nameAfterPrefix);

}  // namespace os2
