// Costs of the control-program calls that sit on hot paths: an event
// hand-over between two threads, an uncontended mutex, and a message
// round trip over a named pipe.
#include "os2.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Times three kernel-style primitives: an event hand-over, a free mutex and a pipe echo. The event
// and pipe cases each run a partner thread that answers the timed loop, so one iteration covers
// the way there and back. Both must make the partner leave its loop before joining it, and close
// the objects it uses only afterwards.
void event_ping_pong(benchmark::State& state) {
    HEV ping, pong;
    DosCreateEventSem(nullptr, &ping, 0, FALSE);
    DosCreateEventSem(nullptr, &pong, 0, FALSE);
    std::atomic<bool> stop{false};
    std::thread partner([&] {
        ULONG n;
        while (DosWaitEventSem(ping, SEM_INDEFINITE_WAIT) == NO_ERROR && !stop) {
            // The reset must come before the answer. If pong were posted first, the next ping
            // could arrive before the reset and be wiped out, leaving both threads waiting.
            DosResetEventSem(ping, &n);
            DosPostEventSem(pong);
        }
    });
    ULONG n;
    for (auto _ : state) {
        DosPostEventSem(ping);
        DosWaitEventSem(pong, SEM_INDEFINITE_WAIT);
        DosResetEventSem(pong, &n);
    }
    // Set before the last post, so that the partner, once woken, sees the flag and leaves without
    // answering.
    stop = true;
    DosPostEventSem(ping);
    partner.join();
    DosCloseEventSem(ping);
    DosCloseEventSem(pong);
}
BENCHMARK(event_ping_pong);

void mutex_uncontended(benchmark::State& state) {
    HMTX m;
    // Created unowned and used by this thread alone, so a request never has to wait.
    DosCreateMutexSem(nullptr, &m, 0, FALSE);
    for (auto _ : state) {
        DosRequestMutexSem(m, SEM_INDEFINITE_WAIT);
        DosReleaseMutexSem(m);
    }
    DosCloseMutexSem(m);
}
BENCHMARK(mutex_uncontended);

void pipe_round_trip_16b(benchmark::State& state) {
    char dir[] = "/tmp/tw-bench-XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no temp dir");
    // Must be set before the pipe is created, so that its files land in the temporary folder that
    // is removed at the end.
    setenv("TW_RUNTIME_DIR", dir, 1);
    HPIPE server;
    DosCreateNPipe("\\PIPE\\BENCH", &server, NP_ACCESS_DUPLEX, NP_TYPE_MESSAGE | NP_READMODE_MESSAGE | 1, 0, 0, 0);
    std::thread echo([&] {
        DosConnectNPipe(server);
        char buf[64];
        ULONG got, n;
        while (DosRead(server, buf, sizeof buf, &got) == NO_ERROR && got) DosWrite(server, buf, got, &n);
    });
    HFILE client;
    ULONG action;
    DosOpen("\\PIPE\\BENCH", &client, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READWRITE, nullptr);
    char msg[16] = "0123456789abcde", reply[64];
    ULONG got;
    for (auto _ : state) DosTransactNPipe(client, msg, sizeof msg, reply, sizeof reply, &got);
    // Closing the client ends the server's DosRead with an error or zero bytes, which ends the
    // echo loop. Joining first would wait forever.
    DosClose(client);
    echo.join();
    DosClose(server);
    // rmdir takes only empty folders, so the inner one goes first.
    rmdir((std::string(dir) + "/pipes").c_str());
    rmdir(dir);
}
BENCHMARK(pipe_round_trip_16b);

}  // namespace
