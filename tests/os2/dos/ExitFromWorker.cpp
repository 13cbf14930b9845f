// os2_dos_exit_worker CODE: a worker thread ends the whole process with
// DosExit(EXIT_PROCESS, CODE) while the main thread keeps working with
// objects that the exit handlers would destroy under it. Prints one line
// before the exit (which must reach the pipe) and never the main thread's
// "main: done".
#include "os2.h"
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

std::map<int, std::string>& Table() {
    static std::map<int, std::string> table;  // destroyed by the exit handlers
    return table;
}

ULONG exitCode = 0;

void APIENTRY Worker(ULONG_PTR) {
    DosSleep(20);
    std::printf("worker: ending the process with %lu\n", (unsigned long)exitCode);  // buffered: a pipe
    DosExit(EXIT_PROCESS, exitCode);
}

}  // namespace

int main(int argc, char** argv) {
    exitCode = argc > 1 ? ULONG(std::strtoul(argv[1], nullptr, 10)) : 1;
    TID tid = 0;
    if (DosCreateThread(&tid, Worker, 0, CREATE_READY, 65536) != NO_ERROR) return 100;
    // Busy with the table for far longer than the worker takes.
    for (long i = 0; i < 400000000L; ++i) {
        Table()[int(i % 1000)] = "entry";
        if (i % 1000 == 0) Table().erase(int(i % 997));
    }
    std::printf("main: done\n");
    return 0;
}
