// The font a control draws with, from its presentation parameters.
#include "os2/dialogs/PresFont.h"
#include <cstdlib>
#include <cstring>
#include <vector>

namespace os2::dlg {

// The first dot separates the pair, so a face name may itself hold dots. Both outputs are written
// only on success.
bool ParseFontNameSize(const std::string& text, LONG* points, std::string* face) {
    size_t dot = text.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 >= text.size()) return false;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    // The number must end exactly at the dot, so "11x.Helv" is refused, and so are sizes outside 1
    // to 400.
    if (end != text.c_str() + dot || n <= 0 || n > 400) return false;
    *points = LONG(n);
    *face = text.substr(dot + 1);
    return true;
}

bool SelectPresFont(HWND hwnd, HPS hps, LONG lcid) {
    char buf[FACESIZE + 16] = {};
    ULONG id = 0;
    // One byte less than the buffer is offered, which keeps the last zero as a terminator.
    ULONG n = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &id, sizeof(buf) - 1, buf, 0);
    if (!n) return false;
    LONG points = 0;
    std::string face;
    if (!ParseFontNameSize(std::string(buf, strnlen(buf, n)), &points, &face) || face.size() >= FACESIZE) return false;
    // Each size of a face is a font of its own: take the nearest one's match number.
    LONG none = 0;
    // Asking for zero fonts makes the call return how many match, which sizes the vector for the
    // second call.
    LONG count = GpiQueryFonts(hps, QF_PUBLIC, face.c_str(), &none, sizeof(FONTMETRICS), nullptr);
    if (count <= 0) return false;
    std::vector<FONTMETRICS> fonts(static_cast<size_t>(count));
    GpiQueryFonts(hps, QF_PUBLIC, face.c_str(), &count, sizeof(FONTMETRICS), fonts.data());
    const FONTMETRICS* best = nullptr;
    for (LONG i = 0; i < count; ++i) {
        const FONTMETRICS& f = fonts[size_t(i)];
        // sNominalPointSize is in tenths of a point, so 11 points compares as 110. On a tie, such
        // as 100 and 120, the font listed first stays.
        if (!best || std::labs(f.sNominalPointSize - points * 10) < std::labs(best->sNominalPointSize - points * 10)) best = &f;
    }
    FATTRS fa{};
    fa.usRecordLength = sizeof(fa);
    fa.lMatch = best->lMatch;
    std::strncpy(fa.szFacename, face.c_str(), FACESIZE - 1);
    if (GpiCreateLogFont(hps, nullptr, lcid, &fa) == GPI_ERROR) return false;
    return GpiSetCharSet(hps, lcid);
}

}  // namespace os2::dlg
