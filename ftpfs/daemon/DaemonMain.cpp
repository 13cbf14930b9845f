#include "ftpfs/daemon/DaemonMain.h"

#include "ftpfs/items/Registries.h"
#include "ftpfs/net/Resolver.h"
#include "ftpfs/requests/RequestLoop.h"
#include "ftpfs/trace/Trace.h"
#include "os2/internal/FsCtlChannel.h"

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace skiffd {

namespace {

constexpr size_t kNameField = 128;  // the log and rotation names have always been kept in 128 bytes

int FS_INIT() { return 0; }

// Standard decimal conversion: leading blanks, optional sign, digits up to the first other character.
int64_t Decimal(const char* text) { return std::strtoll(text, nullptr, 10); }

}  // namespace

bool ParseDaemonOptions(int argc, const char* const* argv, DaemonOptions& o, std::string& error) {
    o = DaemonOptions{};
    // Positions 1 and 3 name files, 2 and 4 numbers: a word there that
    // looks like an option is one we do not know, not a file "-x".
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        bool numeric = i % 2 == 0;
        if (word[0] == '-' && !(numeric && std::isdigit(static_cast<unsigned char>(word[1])))) {
            error = std::string("unknown option: ") + word;
            return false;
        }
    }
    if (argc > 5) {
        error = std::string("too many arguments: ") + argv[5];
        return false;
    }
    if (argc > 1) o.logFile = argv[1];
    if (argc > 2) o.traceLevel = int32_t(Decimal(argv[2]));
    if (argc > 4) {
        o.rotationFile = argv[3];
        o.maxLogSize = Decimal(argv[4]);
        if (o.maxLogSize < 0) o.maxLogSize = 0;
    }
    for (const std::string* name : {&o.logFile, &o.rotationFile}) {
        if (name->size() >= kNameField) {
            error = "File name too long (at most 127 characters): " + *name;
            return false;
        }
    }
    return true;
}

int DaemonMain(int argc, const char* const* argv, const std::function<bool()>& startServices,
               const std::function<void()>& stopServices) {
    DaemonOptions options;
    std::string error;
    if (!ParseDaemonOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "skiffd: %s\n", error.c_str());
        return 2;
    }
    if (!options.logFile.empty()) unlink(options.logFile.c_str());
    SetTraceLevel(options.traceLevel);
    SetTraceLog(options.logFile, options.rotationFile, options.maxLogSize);

    // SIGINT and SIGTERM are taken by one thread of ours (sigwait), never
    // by a handler in the middle of a worker; so every thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a peer that goes away shows as an error of send

    Trace("Skiff daemon ver %s (build %s)\n", "0.04b", "774");
    Trace("\n");

    if (!CreateResolverMutex()) {
        Trace("Cant create semaphore\n");
        return 1;
    }
    if (int rc = FS_INIT(); rc != 0) {
        Trace("FS_INIT failed: rc=%d", rc);
        return 1;
    }
    CreateRegistries();
    if (startServices && !startServices()) {
        std::fflush(stdout);
        return 1;
    }

    // Serving from here on: lines go out in batches, off the requests'
    // threads (the start-up's lines and messages went out in their order).
    StartTraceWriter();
    auto& channel = os2::FsCtlChannel::ForRoute("FTP");
    std::atomic<bool> loopEnded{false};  // written by the main thread, read by the signal thread
    std::thread signalThread([&] {
        timespec tick{0, 200 * 1000 * 1000};
        while (!loopEnded.load()) {
            int sig = sigtimedwait(&stopSignals, nullptr, &tick);
            if (sig == SIGINT || sig == SIGTERM) {
                Trace("Signal %d: ending\n", sig);
                if (stopServices) stopServices();
                channel.ShutDown();
                return;
            }
        }
    });

    int exitCode;
    {
        RequestLoop loop;
        exitCode = loop.Register();
        if (exitCode == 0) exitCode = loop.Run();
    }
    loopEnded.store(true);
    signalThread.join();
    Trace("Skiff daemon ended (%d)\n", exitCode);
    StopTraceWriter();
    std::fflush(stdout);
    return exitCode;
}

}  // namespace skiffd
