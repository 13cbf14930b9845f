// skiffd: the FTP file-system daemon, with the kernel driver's front end
// (os2/fsd) that mounts its drives.
//   skiffd [--drive-root DIR] [--attach X: [-o KEY[=VALUE]]... HOST]...
//          [logfile [tracelevel [rotationfile maxsize]]]
#include "AttachHost.h"
#include "DaemonMain.h"
#include "DirectoryRequests.h"
#include "DriveRequests.h"
#include "DriveTable.h"
#include "FileRequests.h"
#include "FsdOptions.h"
#include "IpcServer.h"

#include "os2/internal/FsCtlChannel.h"
#include "os2/internal/FsdFrontEnd.h"

#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    os2::fsd::FsdOptions fsdOptions;
    std::string error;
    if (!os2::fsd::TakeFsdOptions(args, fsdOptions, error)) {
        std::fprintf(stderr, "skiffd: %s\n", error.c_str());
        return 2;
    }
    // The options are copied: the passwords of the command line go now.
    for (size_t word : fsdOptions.hostWords) os2::fsd::HideCommandLinePassword(argv[word]);
    std::vector<const char*> daemonArgs;
    for (auto& arg : args) daemonArgs.push_back(arg.c_str());

    os2::FsCtlChannel& channel = os2::FsCtlChannel::ForRoute("FTP");
    skiffd::IpcServer ipc;  // stops (and drops its monitors) when the daemon ends
    os2::FsdFrontEnd frontEnd(channel);
    if (!fsdOptions.driveRoot.empty()) frontEnd.SetDriveRoot(fsdOptions.driveRoot);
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
        ipc.Start();
        if (frontEnd.StartPipe() != 0) std::fprintf(stderr, "skiffd: another daemon serves the attach pipe\n");
        attacher = std::thread([&] { os2::fsd::AttachAtStart(frontEnd, channel, fsdOptions); });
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
