// The folder of the user's own where the platform keeps its pipes' sockets
// and the drives' mount points: $TW_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/tarnwell, else /tmp/tarnwell-<uid>. It must belong to
// the user and be closed to everyone else (mode 0700), or no pipe is made.
#pragma once
#include <string>

namespace os2 {

// Why the folder cannot serve, naming it (another owner, a mode that lets
// others in, not a folder); "" when it can.
std::string RuntimeFolderProblem();

}  // namespace os2
