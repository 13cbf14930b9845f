// Allocation and defaults of the program's blocks.
#include "host/HostBlocks.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <cstring>

namespace {
template <size_t N> void SetText(char (&field)[N], const std::string& text) {
    std::strncpy(field, text.c_str(), N - 1);
    field[N - 1] = 0;
}
constexpr ULONG kSubHeapSize = 128 * 1024;
constexpr USHORT kHeapSlots = 64;  // a deep branch count takes a block per level
}  // namespace

HostBlocks::HostBlocks()
    : ini(std::make_unique<IniData>()), app(std::make_unique<AppData>()), size(std::make_unique<SizeQuery>()),
      wnd(std::make_unique<WndData>()), flag(std::make_unique<FlagData>()), tw(std::make_unique<TWData>()),
      bbl(std::make_unique<BblData>()), pane(std::make_unique<DirWndData>()) {
    *ini = {}; *app = {}; *size = {}; *wnd = {}; *flag = {}; *tw = {}; *bbl = {}; *pane = {};
}

HostBlocks::~HostBlocks() {
    for (auto& h : heaps) {
        auto* heap = reinterpret_cast<AppHeap*>(h.data());
        if (heap->hsmAccess) DosCloseMutexSem(heap->hsmAccess);
    }
    if (app->hevWait) DosCloseEventSem(app->hevWait);
}

void HostBlocks::Fill(CoreModule& core, const std::string& homeDir, const std::string& logDir) {
    ini->cb = sizeof(IniData);
    app->cb = sizeof(AppData);
    wnd->cb = sizeof(WndData);
    flag->cb = sizeof(FlagData);
    bbl->cb = sizeof(BblData);
    ini->ulCheckValue = kTwIniCheckValue;
    ini->ulMsgLineSecs = 6;
    ini->ulSizeUnit = 1;
    core.TwFillPrintDefaults(ini.get());

    // In drive form, as the libraries build names from it ("C:\\dir").
    const std::string homeDrive = os2::DrivePathOf(homeDir);
    SetText(app->szHomeDir, homeDrive.empty() ? homeDir : homeDrive);
    // Files kept beside the program (CONNVIEW's tw_error.log) go to its home folder.
    SetText(app->szProgramPath, homeDrive.empty() ? homeDir + "/tarnhost" : homeDrive + "\\tarnhost");
    SetText(app->szLogDir, logDir);
    SetText(app->szVersion, "Version 2.00.00");
    app->ulThreadCnt = 1;
    app->lMsgBack = 0xCCCCCC;
    app->lMsgFore = 0x000000;
    app->ulDlgPlacement = 1;
    DosCreateEventSem(nullptr, &app->hevWait, 0, FALSE);
    app->refWndData = core.TwBlockRef(wnd.get());
    refs.push_back(app->refWndData);

    flag->fUiUp = 1;
    flag->fThreadBarOk = 1;
    flag->fMainReady = 1;

    // The three private heaps: counting and copy blocks (the main client's
    // window words 72 and 76), printing (the object window's word 80).
    for (int i = 0; i < 3; ++i) {
        heaps.emplace_back(AppHeapBytes(kHeapSlots));
        auto* heap = reinterpret_cast<AppHeap*>(heaps.back().data());
        heap->cSlots = kHeapSlots;
        heap->cbSubHeap = kSubHeapSize;
        DosCreateMutexSem(nullptr, &heap->hsmAccess, 0, FALSE);
    }

    tw->pIniData = core.TwBlockRef(ini.get());
    tw->pWndData = core.TwBlockRef(wnd.get());
    tw->pAppData = core.TwBlockRef(app.get());
    tw->pThreadCount = core.TwBlockRef(&editorThreads);
    for (ULONG r : {tw->pIniData, tw->pAppData, tw->pThreadCount}) refs.push_back(r);
}

void HostBlocks::Release(CoreModule& core) {
    for (ULONG r : refs) core.TwBlockUnref(r);
    refs.clear();
}
