// A second program for the tests: holds a file open for reading and
// writing with other writers denied, says "held" and keeps it until its
// standard input ends.
#include <cstdio>
#include "os2.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    HFILE file = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(argv[1], &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr);
    if (rc != NO_ERROR) {
        std::printf("failed %lu\n", static_cast<unsigned long>(rc));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {}
    DosClose(file);
    return 0;
}
