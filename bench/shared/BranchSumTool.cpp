// tarncore_branch_sum DIR: counts a folder branch with GetBranchSum (files
// and subfolders, no filter) and prints the directories, files and bytes;
// the command BranchSumBench.sh times against du -s and find | wc -l.
#include "bench/os2/HeadlessPm.h"
#include "tarncore/AppHeap.h"
#include "tarncore/tarncore.h"
#include "os2/internal/DriveTable.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarncore_branch_sum DIR\n");
        return 2;
    }
    HeadlessPm& pm = Session();
    auto ini = std::make_unique<IniData>();
    auto app = std::make_unique<AppData>();
    auto wnd = std::make_unique<WndData>();
    auto flag = std::make_unique<FlagData>();
    auto bbl = std::make_unique<BblData>();
    auto size = std::make_unique<SizeQuery>();
    *ini = {}; *app = {}; *wnd = {}; *flag = {}; *bbl = {}; *size = {};
    ini->cb = sizeof(IniData); app->cb = sizeof(AppData); wnd->cb = sizeof(WndData);
    flag->cb = sizeof(FlagData); bbl->cb = sizeof(BblData);
    ini->ulCheckValue = kTwIniCheckValue;
    app->hab = pm.hab;
    // The counting heap in the main client's window word 72, as the program keeps it.
    std::vector<unsigned char> heapBytes(AppHeapBytes(64));
    auto* heap = reinterpret_cast<AppHeap*>(heapBytes.data());
    heap->cSlots = 64;
    heap->cbSubHeap = 128 * 1024;
    DosCreateMutexSem(nullptr, &heap->hsmAccess, 0, FALSE);
    WinRegisterClass(pm.hab, "BranchSumClient", WinDefWindowProc, 0, 96);
    wnd->hwndClient = WinCreateWindow(HWND_OBJECT, "BranchSumClient", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    WinSetWindowULong(wnd->hwndClient, 72, TwBlockRef(heap));
    if (SetDLLGlobalVars(ini.get(), app.get(), size.get(), wnd.get(), flag.get(), nullptr, bbl.get(), 0) != 1) return 1;
    char real[PATH_MAX];
    std::string path = realpath(argv[1], real) ? os2::DrivePathOf(real) : std::string();
    if (path.empty()) {
        std::fprintf(stderr, "tarncore_branch_sum: no such folder %s\n", argv[1]);
        return 1;
    }
    BranchSums sums{};
    ULONG dirs = GetBranchSum(0, path.c_str(), nullptr, TRUE, TRUE, &sums);
    std::printf("%lu directories, %lu files, %lu %s\n", (unsigned long)dirs, (unsigned long)sums.ulFiles,
                (unsigned long)sums.ulBytes, sums.fKilobytes ? "kilobytes" : "bytes");
    return 0;
}
