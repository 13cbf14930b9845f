// Load of a 100 MB text file of 2 million lines from the page cache into a
// buffer. Compare with: hyperfine "vim -n -es -c q /tmp/qp_load_bench.txt".
#include "editor/engine/load/FileLoad.h"
#include "editor/engine/TextStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* BenchFile() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "qp_load_bench.txt").string();
        if (!std::filesystem::exists(p) || std::filesystem::file_size(p) != 100000000) {
            std::ofstream out(p, std::ios::binary);
            std::string line(48, 'x');
            line += "\r\n";  // 50 bytes a line, 2,000,000 lines
            for (int i = 0; i < 2000000; ++i) out << line;
        }
        return p;
    }();
    return path.c_str();
}

void BM_LoadFile(benchmark::State& state) {
    const char* path = BenchFile();
    qp::LoadOptions options;
    for (auto _ : state) {
        EditBuffer buf;
        ResetBufferText(&buf);
        if (qp::LoadFile(&buf, path, options) != qp::LoadOk) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(buf.Lines);
        state.SetBytesProcessed(state.bytes_processed() + buf.TextLen);
        FreeBufferText(&buf);
    }
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
