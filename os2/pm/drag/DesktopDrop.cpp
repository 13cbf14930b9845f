// Files dropped onto our window from the Linux desktop. The display hands
// the paths in from its own thread; the drop itself runs on the thread of
// the window under the pointer (a posted internal message that
// WinDispatchMsg turns into the drag conversation), because the target's
// answers to DM_DRAGOVER decide whether it gets DM_DROP.
#include "os2/pm/drag/DesktopDrop.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/drag/DragTarget.h"
#include "os2/internal/DriveTable.h"
#include "os2/internal/PmInput.h"
#include <map>
#include <mutex>

namespace os2::pm {
namespace {

std::mutex pendingMutex;                                   // guards pending and nextDrop
std::map<ULONG, std::vector<std::string>> pendingDrops;    // drop id -> Linux paths
ULONG nextDrop = 1;

// The item window of a desktop drop: it only has to take DM_ENDCONVERSATION.
MRESULT EXPENTRY DesktopSourceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == DM_ENDCONVERSATION) return nullptr;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Splits "/a/b/c.txt" into the drive form of its folder ("C:\a\b\") and its name.
void SplitDrivePath(const std::string& linuxPath, std::string& folder, std::string& name) {
    size_t slash = linuxPath.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string("/") : linuxPath.substr(0, slash ? slash : 1);
    name = slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
    folder = DrivePathOf(dir);
    if (folder.empty()) folder = dir;  // outside every drive: the Linux folder as it is
    if (folder.back() != '\\' && folder.back() != '/') folder += folder.find('\\') != std::string::npos ? '\\' : '/';
}

PDRAGINFO MakeDropInfo(const std::vector<std::string>& paths, HWND source) {
    PDRAGINFO info = DrgAllocDraginfo(ULONG(paths.size()));
    if (!info) return nullptr;
    info->hwndSource = source;
    info->usOperation = DO_COPY;
    for (ULONG i = 0; i < paths.size(); ++i) {
        std::string folder, name;
        SplitDrivePath(paths[i], folder, name);
        DRAGITEM item{};
        item.hwndItem = source;
        item.ulItemID = i + 1;
        item.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
        item.hstrRMF = DrgAddStrHandle("<" DRM_OS2FILE "," DRF_UNKNOWN ">");
        item.hstrContainerName = DrgAddStrHandle(folder.c_str());
        item.hstrSourceName = DrgAddStrHandle(name.c_str());
        item.hstrTargetName = DrgAddStrHandle(name.c_str());
        item.fsSupportedOps = DO_COPYABLE;
        DrgSetDragitem(info, &item, sizeof item, i);
    }
    return info;
}

}  // namespace

MRESULT RunDesktopDrop(const QMSG& m) {
    std::vector<std::string> paths;
    {
        std::lock_guard g(pendingMutex);
        auto it = pendingDrops.find(LONGFROMMP(m.mp1));
        if (it == pendingDrops.end()) return nullptr;
        paths = std::move(it->second);
        pendingDrops.erase(it);
    }
    auto q = CurrentQueue();
    if (!q || paths.empty()) return nullptr;
    WinRegisterClass(q->hab, "TwDesktopDragSource", DesktopSourceProc, 0, 0);
    HWND source = WinCreateWindow(HWND_OBJECT, "TwDesktopDragSource", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0,
                                  nullptr, nullptr);
    PDRAGINFO info = MakeDropInfo(paths, source);
    if (info) {
        DragTarget target(info);
        POINTL at{SHORT1FROMMP(m.mp2), SHORT2FROMMP(m.mp2)};
        target.Drop(at);
        DrgDeleteDraginfoStrHandles(info);  // whatever the target left
        DrgFreeDraginfo(info);              // the source's use
    }
    WinDestroyWindow(source);
    return nullptr;
}

void InjectFileDrop(const std::vector<std::string>& linuxPaths) {
    if (linuxPaths.empty()) return;
    POINTL at;
    WinQueryPointerPos(HWND_DESKTOP, &at);
    HWND target;
    {
        TreeGuard g(TreeLock());
        POINTL p = at;
        target = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
    }
    if (!target || target == HWND_DESKTOP) return;
    ULONG id;
    {
        std::lock_guard g(pendingMutex);
        id = nextDrop++;
        pendingDrops[id] = linuxPaths;
    }
    if (!WinPostMsg(target, kDesktopDropMessage, MPFROMLONG(id), MPFROM2SHORT(SHORT(at.x), SHORT(at.y)))) {
        std::lock_guard g(pendingMutex);
        pendingDrops.erase(id);
    }
}

}  // namespace os2::pm
