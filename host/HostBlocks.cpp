// Allocation and defaults of the program's blocks.
#include "HostBlocks.h"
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
constexpr USHORT kHeapSlots = 16;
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
    SetText(app->szLogDir, logDir);
    SetText(app->szVersion, "Version 2.00.00");
    app->ulThreadCnt = 1;
    app->lMsgBack = 0xCCCCCC;
    app->lMsgFore = 0x000000;
    app->ulDlgPlacement = 1;
    DosCreateEventSem(nullptr, &app->hevWait, 0, FALSE);
    app->refWndData = core.TwBlockRef(wnd.get());
    refs.push_back(app->refWndData);

    wnd->hwndFrame = hostwnd::kFrame;
    wnd->hwndClient = hostwnd::kClient;
    wnd->hwndObject = hostwnd::kObject;
    wnd->hwndObjEditor = hostwnd::kObjEditor;
    wnd->hwndInfoBar = hostwnd::kInfoBar;
    wnd->hwndMsgLine = hostwnd::kMsgLine;
    wnd->hwndThreadBar = hostwnd::kThreadBar;
    wnd->hwndActiveDir = hostwnd::kDirWindow;
    wnd->hwndOpWnd1 = hostwnd::kOpWnd1;
    wnd->hwndOpWnd2 = hostwnd::kOpWnd2;
    core.TwHeadlessSetSize(hostwnd::kFrame, 1024, 768);
    core.TwHeadlessSetSize(hostwnd::kMsgLine, 600, 20);

    flag->fUiUp = 1;
    flag->fThreadBarOk = 1;
    flag->fMainReady = 1;

    ULONG paneRef = core.TwBlockRef(pane.get());
    refs.push_back(paneRef);
    core.TwHeadlessSetWindowWord(hostwnd::kDirWindow, 0, paneRef);

    // The three private heaps: counting and copy blocks in the client's
    // window words 72 and 76, printing in the object window's word 80.
    const std::pair<HWND, LONG> homes[] = {{hostwnd::kClient, 72}, {hostwnd::kClient, 76}, {hostwnd::kObject, 80}};
    for (auto [hwnd, word] : homes) {
        heaps.emplace_back(AppHeapBytes(kHeapSlots));
        auto* heap = reinterpret_cast<AppHeap*>(heaps.back().data());
        heap->cSlots = kHeapSlots;
        heap->cbSubHeap = kSubHeapSize;
        DosCreateMutexSem(nullptr, &heap->hsmAccess, 0, FALSE);
        ULONG ref = core.TwBlockRef(heap);
        refs.push_back(ref);
        core.TwHeadlessSetWindowWord(hwnd, word, ref);
    }

    tw->hwndManager = hostwnd::kFrame;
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
