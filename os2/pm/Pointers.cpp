// Pointers loaded from resources or made from bitmaps. The display shows
// system shapes; a loaded pointer keeps its resource, a made one its
// picture, for those who draw it themselves.
#include "os2/pm/WindowSystem.h"
#include "os2/pm/PointerImages.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/internal/BitmapAccess.h"
#if __has_include("os2/resources.h")
#include "os2/resources.h"
#define TW_HAVE_RESOURCES 1
#endif

using namespace os2::pm;

namespace {
std::unordered_map<HPOINTER, std::pair<HMODULE, ULONG>> loaded;  // tree lock
std::unordered_map<HPOINTER, HBITMAP> pictures;                   // tree lock: PointerBitmap's cache
std::unordered_map<HPOINTER, bool> made;                          // tree lock: WinCreatePointerIndirect's
HPOINTER nextPointer = 0xE000;

// A free handle below the system pointers' (0xF000 up), taken round the
// range so that a program that makes and destroys many icons never runs out.
[[maybe_unused]] HPOINTER NewPointerId() {
    for (int i = 0; i < 0x1000; ++i) {
        HPOINTER h = nextPointer;
        nextPointer = nextPointer + 1 >= 0xF000 ? 0xE000 : nextPointer + 1;
        if (!loaded.count(h) && !made.count(h)) return h;
    }
    return 0;
}

// The mask's bit at a pixel: anything but black is set.
bool MaskBit(const os2::Surface& mask, int x, int row) { return (mask.At(x, row) & 0xFFFFFF) != 0; }

// The pointer's picture from its mask (AND mask above the XOR mask) and
// colour bitmap. An inverting pixel cannot be had in a picture: it shows
// black.
bool ComposePicture(const os2::Surface& mask, const os2::Surface* color, os2::Surface* out) {
    int w = mask.width, h = mask.height / 2;
    if (w <= 0 || h <= 0) return false;
    out->Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool andBit = MaskBit(mask, x, y), xorBit = MaskBit(mask, x, y + h);
            uint32_t pixel;
            if (andBit) pixel = xorBit ? 0xFF000000u : 0;
            else if (color && color->width > 0 && color->height > 0)
                pixel = 0xFF000000u | (color->At(int((long long)x * color->width / w), int((long long)y * color->height / h)) & 0xFFFFFF);
            else pixel = xorBit ? 0xFFFFFFFFu : 0xFF000000u;
            out->At(x, y) = pixel;
        }
    return true;
}

}  // namespace

HPOINTER APIENTRY WinCreatePointerIndirect(HWND, PPOINTERINFO pptri) {
    os2::Surface mask, color, picture;
    if (!pptri || !os2::CopyBitmapPixels(pptri->hbmPointer, &mask)) {
        SetError(PMERR_INVALID_HPTR);
        return 0;
    }
    bool haveColor = pptri->hbmColor && os2::CopyBitmapPixels(pptri->hbmColor, &color);
    if (!ComposePicture(mask, haveColor ? &color : nullptr, &picture)) {
        SetError(PMERR_INVALID_PARAMETER_TYPE);
        return 0;
    }
    HBITMAP hbm = os2::CreateBitmapFromSurface(std::move(picture));
    if (!hbm) {
        SetError(PMERR_HEAP_OUT_OF_MEMORY);
        return 0;
    }
    TreeGuard g(TreeLock());
    HPOINTER h = NewPointerId();
    if (!h) {
        GpiDeleteBitmap(hbm);
        SetError(PMERR_HEAP_OUT_OF_MEMORY);
        return 0;
    }
    made[h] = true;
    pictures[h] = hbm;
    return h;
}

HPOINTER APIENTRY WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
#ifdef TW_HAVE_RESOURCES
    ULONG size = 0;
    if (DosQueryResourceSize(hmod, RT_POINTER, idres, &size) || size == 0) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    TreeGuard g(TreeLock());
    HPOINTER h = NewPointerId();
    if (!h) {
        SetError(PMERR_HEAP_OUT_OF_MEMORY);
        return 0;
    }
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
    if (!loaded.erase(hptr) && !made.erase(hptr)) { SetError(PMERR_INVALID_HPTR); return FALSE; }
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
        if (it == loaded.end()) return NULLHANDLE;  // a made pointer has its picture from the start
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
