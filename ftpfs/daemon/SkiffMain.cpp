// skiffd: the FTP file-system daemon, with the kernel driver's front end
// (os2/fsd) that mounts its drives.
//   skiffd [--drive-root DIR] [--attach X: [-o KEY[=VALUE]]... HOST]...
//          [logfile [tracelevel [rotationfile maxsize]]]
#include "ftpfs/host/AttachHost.h"
#include "ftpfs/listing/DirCache.h"
#include "ftpfs/daemon/DaemonMain.h"
#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/host/DriveRequests.h"
#include "ftpfs/host/DriveTable.h"
#include "ftpfs/file/FileRequests.h"
#include "os2/fsd/FsdOptions.h"
#include "ftpfs/ipc/IpcServer.h"
#include "ftpfs/host/LoginProbe.h"

#include "os2/errors.h"
#include "os2/internal/FsCtlChannel.h"
#include "os2/internal/FsdFrontEnd.h"
#include "os2/internal/RuntimeFolder.h"

#include <cstdio>
#include <thread>

namespace {

constexpr const char* kUsage =
    "usage: skiffd [--drive-root DIR] [--max-listing MIB]\n"
    "              [--attach X: [-o KEY[=VALUE]]... HOST[:PORT][;USER[;PASSWORD]]]...\n"
    "              [logfile [tracelevel [rotationfile maxsize]]]\n"
    "The FTP file-system daemon: mounts each attached drive X: at <drive root>/X and\n"
    "serves it until Ctrl-C or SIGTERM. The trace level defaults to 37 (0: only\n"
    "failures); the log is moved to the rotation file past maxsize bytes.\n"
    "A directory listing longer than --max-listing MiB (64) is not taken.\n"
    "Attach options as for skiffattach (skiffattach --help). A host without a\n"
    "password logs in with $FTPPASSWORD, which no other user can see.\n";

int Usage(FILE* to, int code) {
    std::fputs(kUsage, to);
    return code;
}

// Takes "--max-listing MIB" out of args; false with a message for a bad value.
bool TakeListingLimit(std::vector<std::string>& args, std::string& error) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] != "--max-listing") continue;
        const std::string value = i + 1 < args.size() ? args[i + 1] : "";
        if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(value) == 0) {
            error = "--max-listing needs a size in MiB (1 to 999999)";
            return false;
        }
        skiffd::DirCache::SetMaxListing(size_t(std::stoul(value)) << 20);
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        --i;
    }
    return true;
}

// Why the daemon cannot serve the attach pipe.
std::string PipeProblem(APIRET rc) {
    if (std::string folder = os2::RuntimeFolderProblem(); !folder.empty()) return folder;
    if (rc == ERROR_PIPE_BUSY) return "another daemon serves the attach pipe";
    return "the attach pipe cannot be made (rc " + std::to_string(rc) + ")";
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return Usage(stdout, 0);
    std::vector<std::string> args(argv, argv + argc);
    os2::fsd::FsdOptions fsdOptions;
    std::string error;
    if (!TakeListingLimit(args, error) || !os2::fsd::TakeFsdOptions(args, fsdOptions, error)) {
        std::fprintf(stderr, "skiffd: %s\n", error.c_str());
        return Usage(stderr, 2);
    }
    // The options are copied: the passwords of the command line go now.
    os2::fsd::HideAttachPasswords(argc, argv);
    std::vector<const char*> daemonArgs;
    for (auto& arg : args) daemonArgs.push_back(arg.c_str());
    skiffd::DaemonOptions daemonOptions;
    if (!skiffd::ParseDaemonOptions(int(daemonArgs.size()), daemonArgs.data(), daemonOptions, error)) {
        std::fprintf(stderr, "skiffd: %s\n", error.c_str());
        return Usage(stderr, 2);
    }

    os2::FsCtlChannel& channel = os2::FsCtlChannel::ForRoute("FTP");
    skiffd::IpcServer ipc;  // stops (and drops its monitors) when the daemon ends
    os2::FsdFrontEnd frontEnd(channel);
    if (!fsdOptions.driveRoot.empty()) frontEnd.SetDriveRoot(fsdOptions.driveRoot);
    frontEnd.SetAttachProbe([](char letter) { return skiffd::ProbeDriveLogin(letter, skiffd::kLoginProbeMs); });
    std::thread attacher;
    // A monitor's attach goes the kernel's way, so the drive is mounted too.
    ipc.SetAttachHandler([&](const std::string& device, const std::string& parameter) {
        std::string message;
        return uint32_t(frontEnd.Attach(device, parameter, message));
    });
    auto start = [&] {
        skiffd::InstallDriveRequestHandlers();
        skiffd::InstallDirectoryRequestHandlers();
        skiffd::InstallFileRequestHandlers();
        // One daemon per user: a second one would serve nothing.
        if (APIRET rc = frontEnd.StartPipe()) {
            std::fprintf(stderr, "skiffd: %s\n", PipeProblem(rc).c_str());
            return false;
        }
        ipc.Start();
        attacher = std::thread([&] { os2::fsd::AttachAtStart(frontEnd, channel, fsdOptions); });
        return true;
    };
    // Drives are detached while the request loop still serves their closes.
    auto stop = [&] {
        ipc.Stop();  // no monitor attaches while the drives go
        if (attacher.joinable()) attacher.join();
        frontEnd.StopPipe();
        frontEnd.DetachAll();
    };
    int rc = skiffd::DaemonMain(int(daemonArgs.size()), daemonArgs.data(), start, stop);
    if (attacher.joinable()) attacher.join();
    skiffd::DetachAllDrives();  // whatever the front end did not detach
    return rc;
}
