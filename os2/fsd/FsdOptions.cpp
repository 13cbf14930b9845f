/*
 * Takes the drive options out of the daemon's command line and carries them out once the daemon
 * has registered. TakeFsdOptions fills FsdOptions, HideAttachPasswords parses the words of argv
 * again to find the passwords to overwrite, and AttachAtStart hands the stored commands to the
 * front end one after the other.
 */
#include "os2/fsd/FsdOptions.h"

#include "os2/internal/FsCtlChannel.h"
#include "os2/internal/FsdFrontEnd.h"

#include <cstdio>

namespace os2::fsd {

constexpr uint32_t kRegistrationWaitMs = 30000;

bool TakeFsdOptions(std::vector<std::string>& args, FsdOptions& options, std::string& error) {
    options = {};
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size();) {
        if (i > 0 && args[i] == "--drive-root") {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] != '/') {
                error = "--drive-root needs an absolute folder";
                return false;
            }
            options.driveRoot = args[i + 1];
            i += 2;
        } else if (i > 0 && args[i] == "--attach") {
            size_t at = i + 1;
            AttachCommand command;
            if (!ParseAttachCommand(args, at, command, error)) {
                error = "--attach: " + error;
                return false;
            }
            options.attaches.push_back(std::move(command));
            i = at;
        } else {
            rest.push_back(args[i++]);
        }
    }
    // Reached only when every option parsed: after an error args is still complete, though options
    // may be partly filled.
    args = std::move(rest);
    return true;
}

void HideAttachPasswords(int argc, char** argv) {
    std::vector<std::string> words(argv, argv + argc);
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] != "--attach") continue;
        size_t at = i + 1;
        AttachCommand command;
        std::string error;
        // Parsing leaves `at` just past the command, so at - 1 is its host word: in "skiffd
        // --attach X: HOST" it starts at 2 and ends at 4, and argv[3] is the word passed on.
        if (ParseAttachCommand(words, at, command, error)) HideCommandLinePassword(argv[at - 1]);
    }
}

void AttachAtStart(FsdFrontEnd& frontEnd, FsCtlChannel& channel, const FsdOptions& options) {
    if (options.attaches.empty()) return;
    if (!channel.WaitForDaemon(kRegistrationWaitMs)) {
        std::fprintf(stderr, "skiffd: the daemon did not register; no drive attached\n");
        return;
    }
    for (const auto& command : options.attaches) {
        std::string message;
        APIRET rc = frontEnd.Attach(command.device, command.parameter, message);
        if (rc)
            std::fprintf(stderr, "skiffd: attach of %s failed (rc %u): %s\n", command.device.c_str(), unsigned(rc),
                         message.c_str());
        else {
            // Attach puts a probe's warning after a newline in its message; without one, find
            // answers npos and substr keeps the whole text.
            size_t warning = message.find('\n');
            std::printf("%s attached at %s\n", command.device.c_str(), message.substr(0, warning).c_str());
            std::fflush(stdout);
            if (warning != std::string::npos)
                std::fprintf(stderr, "skiffd: warning: %s\n", message.substr(warning + 1).c_str());
        }
        std::fflush(stdout);
    }
}

}  // namespace os2::fsd
