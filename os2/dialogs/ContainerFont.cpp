// The container's font: the one its PP_FONTNAMESIZE presentation parameter
// names ("8.Helv": points, a dot, the face), else the presentation space's
// default font.
#include "os2/dialogs/ContainerState.h"
#include <cstdlib>
#include <cstring>
#include <vector>

namespace os2::dlg::cnr {

namespace {

constexpr LONG kFontId = 1;

// The font the parameter names, looked up among the display's fonts; false
// when there is no parameter or no font of that face.
bool ChooseFont(HWND hwnd, HPS hps, FATTRS* out) {
    char name[FACESIZE + 16] = {};
    ULONG id = 0;
    if (!WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &id, sizeof(name) - 1, name, 0)) return false;
    char* face = nullptr;
    long points = std::strtol(name, &face, 10);
    if (points <= 0 || !face || *face != '.' || !face[1] || std::strlen(face + 1) >= FACESIZE) return false;
    ++face;
    LONG wanted = 0;
    LONG count = GpiQueryFonts(hps, QF_PUBLIC, face, &wanted, sizeof(FONTMETRICS), nullptr);
    if (count <= 0) return false;
    std::vector<FONTMETRICS> fonts(static_cast<size_t>(count));
    wanted = count;
    GpiQueryFonts(hps, QF_PUBLIC, face, &wanted, sizeof(FONTMETRICS), fonts.data());
    const FONTMETRICS* best = nullptr;
    for (LONG i = 0; i < wanted; ++i) {
        const FONTMETRICS& f = fonts[size_t(i)];
        if (!best || std::labs(f.sNominalPointSize - points * 10) < std::labs(best->sNominalPointSize - points * 10)) best = &f;
    }
    if (!best) return false;
    *out = FATTRS{};
    out->usRecordLength = sizeof(FATTRS);
    std::strncpy(out->szFacename, face, FACESIZE - 1);
    out->lMatch = best->lMatch;
    out->lMaxBaselineExt = best->lMaxBaselineExt;
    out->lAveCharWidth = best->lAveCharWidth;
    return true;
}

}  // namespace

void UseContainerFont(Container& c, HPS hps) {
    if (!c.fontChosen) {
        c.hasFont = ChooseFont(c.hwnd, hps, &c.font);
        c.fontChosen = true;
    }
    if (c.hasFont && GpiCreateLogFont(hps, nullptr, kFontId, &c.font) != GPI_ERROR) GpiSetCharSet(hps, kFontId);
}

void DropContainerFont(Container& c, HPS hps) {
    if (!c.hasFont) return;
    GpiSetCharSet(hps, 0);
    GpiDeleteSetId(hps, kFontId);
}

}  // namespace os2::dlg::cnr
