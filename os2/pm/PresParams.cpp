// Presentation parameters: a window's own values, else its owners' (as PM
// inherits them), WM_PRESPARAMCHANGED to the window and the windows that
// inherit from it.
#include "os2/pm/WindowSystem.h"
#include <cstring>
#include <functional>

using namespace os2::pm;

// The window itself comes first, then every window that takes this value from it through its
// owners. A window with its own value for the id stops the search: if A owns B, B owns C and B has
// its own value, neither B nor C is told about a change on A. Once 4096 windows are gathered the
// search goes no deeper.
static void NotifyChange(HWND hwnd, ULONG id) {
    std::vector<HWND> heirs{hwnd};
    {
        TreeGuard g(TreeLock());
        std::function<void(HWND)> collect = [&](HWND owner) {
            for (auto& [h, w] : Ws().windows)
                if (w->owner == owner && !w->presParams.count(id) && h != owner) {
                    heirs.push_back(h);
                    if (heirs.size() < 4096) collect(h);
                }
        };
        collect(hwnd);
    }
    // Sent after the lock is released, because window procedures run here and may call back into
    // the tree.
    for (HWND h : heirs) WinSendMsg(h, WM_PRESPARAMCHANGED, MPFROMLONG(id), MPVOID);
}

// The bytes are copied and replace any earlier value. A zero-length value still counts as the
// window's own and hides the owner's.
BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        if (!w) { SetError(PMERR_INVALID_HWND); return FALSE; }
        if (!pbParam && cbParam) { SetError(PMERR_INVALID_PARAMETERS); return FALSE; }
        auto* p = static_cast<const BYTE*>(pbParam);
        w->presParams[id].assign(p, p + cbParam);
        InvalidateWindowArea(w, RECTL{0, 0, w->cx, w->cy}, true);
    }
    NotifyChange(hwnd, id);
    return TRUE;
}

BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id) {
    {
        TreeGuard g(TreeLock());
        Window* w = FindWindow(hwnd);
        if (!w) { SetError(PMERR_INVALID_HWND); return FALSE; }
        // Only an own value can be removed; without one nothing is repainted or announced. After
        // removal the owner's value shows through again.
        if (!w->presParams.erase(id)) return FALSE;
        InvalidateWindowArea(w, RECTL{0, 0, w->cx, w->cy}, true);
    }
    NotifyChange(hwnd, id);
    return TRUE;
}

// Colour ids come in pairs: an RGB one and an index one right after it.
static bool IsIndexId(ULONG id) { return id <= PP_MENUDISABLEDBGNDCOLORINDEX && id != PP_FONTNAMESIZE && id != PP_FONTHANDLE && (id % 2) == 0; }

// The nearest window wins over the order of the ids: id2 on the window itself beats id1 on its
// owner. The result is the count of bytes after cutting to cbBuf, so a 10-byte value with room for
// 4 gives 4.
ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs) {
    TreeGuard g(TreeLock());
    Window* w = FindWindow(hwnd);
    if (!w) { SetError(PMERR_INVALID_HWND); return 0; }
    // Bounds the walk up the owners at 64 windows, so a ring of owners cannot hold it forever.
    int hops = 0;
    for (Window* at = w; at && hops < 64; ++hops) {
        for (ULONG id : {id1, id2}) {
            if (!id) continue;
            auto it = at->presParams.find(id);
            if (it == at->presParams.end()) continue;
            const auto& v = it->second;
            if (pulId) *pulId = id;
            ULONG n = std::min<ULONG>(cbBuf, ULONG(v.size()));
            if ((fs & QPF_PURERGBCOLOR) == 0 && IsIndexId(id) && n == 4 && pbBuf) {
                std::memcpy(pbBuf, v.data(), 4);  // an index stays an index; the caller maps it
                return 4;
            }
            if (pbBuf) std::memcpy(pbBuf, v.data(), n);
            return n;
        }
        if (fs & QPF_NOINHERIT) break;
        at = FindWindow(at->owner);
    }
    return 0;
}
