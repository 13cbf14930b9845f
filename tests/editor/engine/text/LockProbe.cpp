// Tries to open a file for writing from a process of its own, as another
// program would: prints the return code; exit 0 when the open succeeded.
#include <cstdio>
#include "os2.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    HFILE file = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(argv[1], &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == NO_ERROR) DosClose(file);
    std::printf("%lu\n", static_cast<unsigned long>(rc));
    return rc == NO_ERROR ? 0 : 1;
}
