// Where the system keeps its files, after the XDG base directories, each
// overridable by an environment variable (tests set them to temporary
// folders):
//   configuration: $TW_CONFIG_DIR, $XDG_CONFIG_HOME/tarnwell, ~/.config/tarnwell
//   logs:          $TW_LOG_DIR,    $XDG_STATE_HOME/tarnwell,  ~/.local/state/tarnwell
// The folders are made (mode 0700) on first use. "" when no folder can be
// made.
#pragma once
#include <string>

namespace os2 {

std::string ConfigDir();
std::string LogDir();

}  // namespace os2
