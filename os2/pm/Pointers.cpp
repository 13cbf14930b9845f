// Pointers loaded from resources. The display shows system shapes; a
// loaded pointer keeps its resource for those who draw it themselves.
#include "WindowSystem.h"
#include "PointerImages.h"
#include "controls/ControlPaint.h"
#include "os2/internal/BitmapAccess.h"
#if __has_include("os2/resources.h")
#include "os2/resources.h"
#define TW_HAVE_RESOURCES 1
#endif

using namespace os2::pm;

namespace {
std::unordered_map<HPOINTER, std::pair<HMODULE, ULONG>> loaded;  // tree lock
std::unordered_map<HPOINTER, HBITMAP> pictures;                   // tree lock: PointerBitmap's cache
[[maybe_unused]] HPOINTER nextPointer = 0xE000;
}  // namespace

HPOINTER APIENTRY WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
#ifdef TW_HAVE_RESOURCES
    ULONG size = 0;
    if (DosQueryResourceSize(hmod, RT_POINTER, idres, &size) || size == 0) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    TreeGuard g(TreeLock());
    HPOINTER h = nextPointer++;
    loaded[h] = {hmod, idres};
    return h;
#else
    (void)hmod;
    (void)idres;
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
#endif
}

BOOL APIENTRY WinDestroyPointer(HPOINTER hptr) {
    TreeGuard g(TreeLock());
    if (hptr >= 0xF000) return TRUE;  // system pointers stay
    if (!loaded.erase(hptr)) { SetError(PMERR_INVALID_HPTR); return FALSE; }
    if (auto it = pictures.find(hptr); it != pictures.end()) {
        GpiDeleteBitmap(it->second);
        pictures.erase(it);
    }
    return TRUE;
}

BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs) {
    if (hptr > 0xF000 && hptr <= 0xF000 + SPTR_CPTR) {
        LONG size = (fs & DP_MINI) ? 16 : 32;
        DrawSystemIcon(hps, RECTL{x, y, x + size, y + size}, LONG(hptr - 0xF000));
        return TRUE;
    }
    HBITMAP picture = PointerBitmap(hptr);
    if (!picture) { SetError(PMERR_INVALID_HPTR); return FALSE; }
    POINTL at{x, y};
    return WinDrawBitmap(hps, picture, nullptr, &at, 0, 0, DBM_NORMAL);
}

HBITMAP os2::pm::PointerBitmap(HPOINTER hptr) {
    std::pair<HMODULE, ULONG> resource;
    {
        TreeGuard g(TreeLock());
        if (auto it = pictures.find(hptr); it != pictures.end()) return it->second;
        auto it = loaded.find(hptr);
        if (it == loaded.end()) return NULLHANDLE;
        resource = it->second;
    }
    // Decoded outside the tree lock; a second thread that raced us keeps its copy.
    os2::Surface pixels;
    if (!os2::LoadPointerImage(resource.first, resource.second, &pixels, nullptr)) return NULLHANDLE;
    HBITMAP made = os2::CreateBitmapFromSurface(std::move(pixels));
    TreeGuard g(TreeLock());
    if (!loaded.count(hptr)) { GpiDeleteBitmap(made); return NULLHANDLE; }
    auto [it, fresh] = pictures.emplace(hptr, made);
    if (!fresh) GpiDeleteBitmap(made);
    return it->second;
}
