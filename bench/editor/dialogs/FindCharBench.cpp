// The find-character dialog's search over a loaded file:
//   quillpad_dialogs_bench findchar FILE CHAR
// loads FILE as the editor does and searches CHAR from offset 0, as Find
// does; prints the offset found and the best of three searches in ms with
// its rate in GB/s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include "editor/engine/load/FileLoad.h"
#include "editor/engine/LineScan.h"
#include "editor/engine/TextStore.h"

namespace {

using Clock = std::chrono::steady_clock;

int FindChar(const char* file, BYTE ch) {
    static EditBuffer buffer;
    ResetBufferText(&buffer);
    qp::LoadOptions options;
    options.maxFileSizeMB = 2000;
    if (qp::LoadFile(&buffer, file, options) != qp::LoadOk) return std::fprintf(stderr, "cannot load %s\n", file), 1;
    double best = 1e300;
    LONG hit = -1;
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        hit = ScanToByte(&buffer, 0, ch);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("offset=%ld scan_ms=%.2f gbps=%.2f text_mb=%.1f\n", static_cast<long>(hit), best,
                buffer.TextLen / (best * 1e6), buffer.TextLen / 1e6);
    return hit >= 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "findchar") == 0 && argv[3][0]) return FindChar(argv[2], BYTE(argv[3][0]));
    std::fprintf(stderr, "usage: quillpad_dialogs_bench findchar FILE CHAR\n");
    return 2;
}
