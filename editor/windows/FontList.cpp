/*
 * Collects the raster fonts that match a device's resolution, grouped by face, and finds a face
 * and size among them. GetBitmapFontList keeps one list under a lock, drops it when the system
 * reports changed fonts and has BuildList make a new one. Callers hold a shared reference, so they
 * search without the lock. FindFaceAndSize then copies the match into a font request.
 */
#include "editor/windows/FontList.h"
#include <cstring>
#include <mutex>
#include "editor/engine/WindowServices.h"
#include "os2/pmwin.h"

namespace {

std::mutex listLock;
std::shared_ptr<const FontFamilyList> cachedList;  // listLock

void ShowListMemoryError() { Windows().MessageBox(BoxKind::Error, "Font load error", "Font list memory allocation error."); }

// Reads the public fonts of the PS's device into a new list; null on error,
// with `outOfMemory` set when the list itself could not be had.
std::shared_ptr<const FontFamilyList> BuildList(HPS hps, bool* outOfMemory) {
    LONG wanted = 0;
    // Asking for 0 fonts returns how many there are, which sizes the vector for the second call.
    // There `wanted` carries the room in and the number delivered out.
    LONG count = GpiQueryFonts(hps, QF_PUBLIC, nullptr, &wanted, 0, nullptr);
    if (count < 0) return nullptr;
    std::vector<FONTMETRICS> metrics;
    try {
        metrics.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    wanted = count;
    if (count > 0 && GpiQueryFonts(hps, QF_PUBLIC, nullptr, &wanted, sizeof(FONTMETRICS), metrics.data()) < 0) return nullptr;
    metrics.resize(size_t(std::min(wanted, count)));

    HDC hdc = GpiQueryDevice(hps);
    if (hdc == NULLHANDLE || hdc == HDC(-1)) return nullptr;
    LONG resolution[2] = {};
    if (!DevQueryCaps(hdc, CAPS_HORIZONTAL_FONT_RES, 2, resolution)) return nullptr;

    std::shared_ptr<FontFamilyList> list;
    try {
        list = std::make_shared<FontFamilyList>();
        for (const FONTMETRICS& fm : metrics) {
            // On a 96 x 96 device a 96 x 96 bitmap font stays, while a 120 x 120 one and every
            // outline font are skipped.
            if ((fm.fsDefn & FM_DEFN_OUTLINE) || fm.sXDeviceRes != resolution[0] || fm.sYDeviceRes != resolution[1]) continue;
            char face[FACESIZE] = {};
            std::memcpy(face, fm.szFacename, FACESIZE - 1);
            FontFamily* family = nullptr;
            for (FontFamily& f : list->Families)
                if (std::strcmp(f.FaceName, face) == 0) { family = &f; break; }
            if (!family) {
                family = &list->Families.emplace_back();
                if (*face) std::memcpy(family->FaceName, face, FACESIZE);
                family->FixedPitch = (fm.fsType & FM_TYPE_FIXED) ? 1 : 0;
            }
            // Decipoints to whole points: 105 becomes 10.
            family->Sizes.push_back({fm.sNominalPointSize / 10, fm.lMatch});
        }
    } catch (const std::bad_alloc&) {
        *outOfMemory = true;
        return nullptr;
    }
    return list;
}

}  // namespace

std::shared_ptr<const FontFamilyList> GetBitmapFontList(HPS hps) {
    bool outOfMemory = false;
    std::shared_ptr<const FontFamilyList> list;
    {
        std::lock_guard lock(listLock);
        if (GpiQueryFontAction(WinQueryAnchorBlock(HWND_DESKTOP), QFA_PUBLIC) == 1) cachedList.reset();
        // A failed build leaves the cache null, so the next call tries again.
        if (!cachedList) cachedList = BuildList(hps, &outOfMemory);
        list = cachedList;
    }
    // The box waits for the user: never while other painters wait for the list.
    if (outOfMemory) ShowListMemoryError();
    return list;
}

// A miss writes nothing, so the caller must pass both fields already cleared. Among duplicate
// sizes the first wins.
void FindFaceAndSize(const FontFamilyList* list, const char* face, LONG pointSize, FATTRS* fat) {
    if (!list || !face) return;
    for (const FontFamily& family : list->Families) {
        if (std::strcmp(family.FaceName, face) != 0 || !family.FaceName[0]) continue;
        for (const FontSizeEntry& size : family.Sizes) {
            if (size.PointSize != pointSize) continue;
            std::memcpy(fat->szFacename, family.FaceName, FACESIZE);
            fat->lMatch = size.Match;
            return;
        }
    }
}

void DropBitmapFontList() {
    std::lock_guard lock(listLock);
    cachedList.reset();
}
