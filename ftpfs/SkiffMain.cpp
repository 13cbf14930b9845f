// skiffd: the FTP file-system daemon.
#include "DaemonMain.h"
#include "FileRequests.h"
#include "IpcServer.h"

int main(int argc, char** argv) {
    skiffd::IpcServer ipc;  // stops (and drops its monitors) when the daemon ends
    return skiffd::DaemonMain(argc, argv, [&] {
        skiffd::InstallFileRequestHandlers();
        ipc.Start();
    });
}
