// The daemon's command-line options for its driver front end, taken out
// before the daemon reads its own positional arguments:
//   --drive-root DIR                    mount drives under DIR
//   --attach X: [-o KEY[=VALUE]]... HOST  attach a drive at start (repeatable)
#pragma once
#include "os2/fsd/AttachCommand.h"

#include <string>
#include <vector>

namespace os2 {
class FsdFrontEnd;
class FsCtlChannel;
}

namespace os2::fsd {

struct FsdOptions {
    std::string driveRoot;                 // "" for the default root
    std::vector<AttachCommand> attaches;   // in command-line order
};

// Takes the front end's options out of args (args[0] is the program).
// False with a message for an option without its values.
bool TakeFsdOptions(std::vector<std::string>& args, FsdOptions& options, std::string& error);

// Overwrites the passwords of the --attach host words in the process's own
// command line (HideCommandLinePassword), once they have been copied.
void HideAttachPasswords(int argc, char** argv);

// Attaches the drives of the command line once the daemon has registered,
// printing one line per drive; failures are printed and skipped.
void AttachAtStart(FsdFrontEnd& frontEnd, FsCtlChannel& channel, const FsdOptions& options);

}  // namespace os2::fsd
