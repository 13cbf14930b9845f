// Sub-allocation from a private heap against the C run time's heap, for the
// small working blocks the file manager keeps there; and the cost of one
// posted error (message line, history and log line).
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include "bench/os2/HeadlessPm.h"
#include "os2/doscalls.h"
#include "tarncore/AppHeap.h"
#include "tarncore/tarncore.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Weighs AppMalloc and FreeAppMem against malloc and free, and times PostErrorMsg with its log
// folder in a temporary place. Heap owns the bytes that an AppHeap with 32 slots lives in, fills
// in its header and owns its mutex. It must outlive all blocks taken from it. The error benchmark
// instead lends its own data blocks to the library for the length of the run.
struct Heap {
    std::vector<unsigned char> storage = std::vector<unsigned char>(AppHeapBytes(32));
    // Points into storage, so storage has to be declared first: members are initialised in order
    // of declaration.
    AppHeap* heap = reinterpret_cast<AppHeap*>(storage.data());
    Heap() {
        heap->cSlots = 32;
        // A batch asks for 1000 * 64 = 64,000 bytes, less than half of one 131,072-byte sub-heap
        // before overhead.
        heap->cbSubHeap = 128 * 1024;
        DosCreateMutexSem(nullptr, &heap->hsmAccess, 0, FALSE);
    }
    ~Heap() { DosCloseMutexSem(heap->hsmAccess); }
};

void alloc_free_64b_batch_1000_appheap(benchmark::State& state) {
    Heap h;
    std::vector<PVOID> blocks(1000);
    for (auto _ : state) {
        for (auto& p : blocks) AppMalloc(h.heap, 64, &p);
        // Blocks go back in the order they were taken, after all 1000 were live at once, so each
        // iteration starts with none outstanding.
        for (auto p : blocks) FreeAppMem(h.heap, p);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(alloc_free_64b_batch_1000_appheap);

void alloc_free_64b_batch_1000_malloc(benchmark::State& state) {
    std::vector<void*> blocks(1000);
    for (auto _ : state) {
        // DoNotOptimize makes each pointer count as used; otherwise the compiler could drop the
        // malloc and free pairs.
        for (auto& p : blocks) { p = std::malloc(64); benchmark::DoNotOptimize(p); }
        for (auto p : blocks) std::free(p);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(alloc_free_64b_batch_1000_malloc);

void post_error_with_log_line(benchmark::State& state) {
    Session();  // the boxes and lines of TARNCORE need the window system
    std::string dir = (std::filesystem::temp_directory_path() / "tarncore-bench").string();
    std::filesystem::create_directories(dir);
    auto ini = std::make_unique<IniData>();
    auto app = std::make_unique<AppData>();
    auto wnd = std::make_unique<WndData>();
    auto flag = std::make_unique<FlagData>();
    auto bbl = std::make_unique<BblData>();
    *ini = {}; *app = {}; *wnd = {}; *flag = {}; *bbl = {};
    ini->cb = sizeof(IniData); app->cb = sizeof(AppData); wnd->cb = sizeof(WndData);
    flag->cb = sizeof(FlagData); bbl->cb = sizeof(BblData);
    ini->ulCheckValue = kTwIniCheckValue;
    tw::CopyText(app->szLogDir, dir.c_str());
    // Only raw pointers are passed; the unique_ptrs above keep ownership and must live until the
    // globals are reset below.
    SetDLLGlobalVars(ini.get(), app.get(), nullptr, wnd.get(), flag.get(), nullptr, bbl.get(), 1);
    int i = 0;
    for (auto _ : state) {
        // PostErrorMsg is given no text, so the message is placed in szError first, with a new
        // number each time.
        tw::CopyText(app->szError, ("error " + std::to_string(i++)).c_str());
        PostErrorMsg(0, FALSE, 1);
    }
    state.SetItemsProcessed(state.iterations());
    // Comes while the data blocks still exist, and before the log folder is deleted.
    tw::ResetGlobalsForTesting();
    std::filesystem::remove_all(dir);
}
BENCHMARK(post_error_with_log_line);

}  // namespace
