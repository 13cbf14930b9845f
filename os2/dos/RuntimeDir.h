// Where the layer keeps its sockets: a folder of the user's own, 0700.
#pragma once
#include "os2/types.h"
#include <string>

namespace os2 {

// $TW_RUNTIME_DIR, else $XDG_RUNTIME_DIR/tarnwell, else /tmp/tarnwell-<uid>;
// `sub` below it is created 0700. rc ERROR_ACCESS_DENIED when the folder
// belongs to another user or others may enter it.
APIRET RuntimeSubdir(const std::string& sub, std::string* path);

// The socket file for a platform name ("\PIPE\SKIFF\IPC" -> ".../SKIFF%5CIPC"):
// case folded, every byte but letters, digits, '.', '-' and '_' escaped.
std::string SocketFileName(const std::string& nameAfterPrefix);

}  // namespace os2
