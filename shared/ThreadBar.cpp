// The thread bar: a thin bar in the main window whose colour and height show
// how many counted threads run, and the "Threads: %d" text of the info bar.
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include "shared/ThreadTable.h"
#include "shared/WindowCalls.h"
#include <atomic>

namespace tw {
namespace {

constexpr ULONG kItemThreadCount = 1042;

ULONG EditorThreads() {
    TWData* tw = Tw();
    const ULONG* counter = tw ? TwDeref<ULONG>(tw->pThreadCount) : nullptr;
    return counter ? std::atomic_ref<const ULONG>(*counter).load() : 0;
}

// The total is the main thread plus every counted entry from 2 on.
void Recount(AppData* app) {
    std::lock_guard lock(ThreadTableMutex());
    ULONG total = 1;
    for (ULONG i = 2; i < kThreadEntries; ++i)
        if (app->aThreads[i].tid && app->aThreads[i].counted) ++total;
    std::atomic_ref<ULONG>(app->ulThreadCnt).store(total);
}

}  // namespace

void UpdateThreadDisplayOrText() {
    AppData* app = App();
    if (app && app->fThreadCountText) {
        WndData* wnd = Wnd();
        TWData* tw = Tw();
        if (!wnd || !tw || !tw->pThreadCount || !wnd->hwndThreadBar) return;
        ULONG total = std::atomic_ref<ULONG>(app->ulThreadCnt).load() + EditorThreads();
        UpdateThreadDisplay();
        SetItemText(wnd->hwndInfoBar, kItemThreadCount, Format("Threads: %lu", (unsigned long)total));
        return;
    }
    UpdateThreadDisplay();
}

}  // namespace tw

using namespace tw;

extern "C" void APIENTRY UpdateThreadDisplay(void) {
    FlagData* flag = Flag();
    IniData* ini = Ini();
    AppData* app = App();
    WndData* wnd = Wnd();
    TWData* tw = Tw();
    if (!flag || !flag->fThreadBarOk || flag->fClosing || !ini || ini->fNoThreadBar || !app || !wnd) return;
    if (!wnd->hwndThreadBar || !IsLiveWindow(wnd->hwndThreadBar) || !tw || !tw->pThreadCount) return;
    Recount(app);
    ULONG count = std::atomic_ref<ULONG>(app->ulThreadCnt).load();
    if (count <= 6) {
        if (IsShowing(wnd->hwndThreadBar)) ShowWindow(wnd->hwndThreadBar, false, false);
        return;
    }
    ULONG total = count + EditorThreads();
    LONG rgb, height;
    if (total <= 12) { rgb = 0x008000; height = LONG(3 * (total - 6)); }
    else if (total <= 18) { rgb = 0xFFFFC0; height = LONG(3 * (total - 12)); }
    else if (total <= 24) { rgb = 0xC04040; height = LONG(3 * (total - 18)); }
    else return;  // at the limit the bar is left as it is
    SetColors(wnd->hwndThreadBar, -1, rgb);
    SizeWindow(wnd->hwndThreadBar, 5, height);
    ShowWindow(wnd->hwndThreadBar, true, false);
}
