// Start-up of the daemon from its command line:
//   skiffd [logfile [tracelevel [rotationfile maxsize]]]
// It runs in the foreground, traces to standard output and the log file,
// and ends in order (exit code 0) on SIGINT or SIGTERM.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace skiffd {

struct DaemonOptions {
    std::string logFile;       // empty: no log file
    int32_t traceLevel = 37;
    std::string rotationFile;  // used only with a maximum size
    int64_t maxLogSize = 0;    // 0: no rotation
};

// Reads the positional arguments. Answers false with a message for a
// file name too long to keep, a word that looks like an option (one
// beginning with '-', but for a negative number where a number stands) and
// more than four arguments.
bool ParseDaemonOptions(int argc, const char* const* argv, DaemonOptions& options, std::string& error);

// The whole daemon; answers the process exit code. startServices runs once
// the registries exist and before the driver is registered (the pipe server,
// the driver's front end); when it answers false (it has said why) the
// daemon ends with 1. stopServices runs on SIGINT or SIGTERM while
// requests are still served (the front end detaches its drives then).
int DaemonMain(int argc, const char* const* argv, const std::function<bool()>& startServices = {},
               const std::function<void()>& stopServices = {});

}  // namespace skiffd
