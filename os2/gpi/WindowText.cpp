// WinDrawText: one line of text in a rectangle, aligned, with "~"
// mnemonics, word breaks and the extent query. As on PM, a call draws one
// line and returns how many characters it used, so that callers loop for
// more lines.
#include "os2/gpi/LogicalFont.h"
#include "os2/gpi/TextOutput.h"
#include <cstring>
#include <string>

using namespace os2;
using namespace os2::gpi;

namespace {

// The characters shown for a piece of text: "~" dropped before the
// mnemonic character, "~~" shown as one "~".
struct Shown {
    std::string text;
    std::vector<LONG> source;  // index of each shown character in the input
    LONG mnemonic = -1;        // index in text of the underlined character
};

Shown ShowText(PCCH text, LONG count, bool mnemonics) {
    Shown shown;
    for (LONG i = 0; i < count; ++i) {
        if (mnemonics && text[i] == '~' && i + 1 < count) {
            ++i;
            if (text[i] != '~' && shown.mnemonic < 0) shown.mnemonic = LONG(shown.text.size());
        }
        shown.text += text[i];
        shown.source.push_back(i);
    }
    return shown;
}

LONG Width(const GlyphSet* glyphs, const std::string& s, size_t n) {
    return CharOffsets(glyphs, LONG(n), s.data(), nullptr).back();
}

}  // namespace

extern "C" {

LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd) {
    PsLock ps(hps);
    if (!ps || !prcl || (!lpchText && cchText != 0)) return 0;
    if (cchText < 0) cchText = lpchText ? LONG(std::strlen(lpchText)) : 0;
    uint32_t fore, back;
    if (flCmd & DT_TEXTATTRS) {
        fore = ForegroundRGB(*ps);
        back = BackgroundRGB(*ps);
    } else if (!ResolveColor(*ps, clrFore, false, &fore) || !ResolveColor(*ps, clrBack, true, &back)) {
        return 0;
    }
    auto glyphs = CurrentGlyphs(*ps);
    LONG ascender = glyphs ? glyphs->ascender : 0, descender = glyphs ? glyphs->descender : 0;
    if (flCmd & DT_EXTERNALLEADING) ascender += CurrentLogicalFont(*ps).font ? CurrentLogicalFont(*ps).font->metrics.lExternalLeading : 0;

    // The line: up to a line end; with word breaks, as many words as fit.
    LONG lineEnd = 0;
    while (lineEnd < cchText && lpchText[lineEnd] != '\r' && lpchText[lineEnd] != '\n') ++lineEnd;
    LONG used = lineEnd;
    if (lineEnd < cchText) {
        used = lineEnd + 1;
        if (lpchText[lineEnd] == '\r' && used < cchText && lpchText[used] == '\n') ++used;
    }
    Shown shown = ShowText(lpchText, lineEnd, flCmd & DT_MNEMONIC);
    LONG room = prcl->xRight - prcl->xLeft;
    size_t n = shown.text.size();
    if ((flCmd & DT_WORDBREAK) && Width(glyphs.get(), shown.text, n) > room) {
        std::vector<LONG> x = CharOffsets(glyphs.get(), LONG(n), shown.text.data(), nullptr);
        size_t fit = 0;
        while (fit < n && x[fit + 1] <= room) ++fit;
        size_t cut = fit;
        while (cut > 0 && shown.text[cut] != ' ') --cut;
        if (cut == 0) cut = std::max<size_t>(fit, 1);  // one word longer than the line
        size_t next = cut;
        while (next < n && shown.text[next] == ' ') ++next;
        used = next < n ? shown.source[next] : lineEnd;
        while (cut > 0 && shown.text[cut - 1] == ' ') --cut;
        n = cut;
        if (shown.mnemonic >= LONG(n)) shown.mnemonic = -1;
    }
    LONG width = Width(glyphs.get(), shown.text, n);

    LONG baseline;
    if (flCmd & DT_VCENTER) baseline = prcl->yBottom + (prcl->yTop - prcl->yBottom - (ascender + descender)) / 2 + descender;
    else if (flCmd & DT_BOTTOM) baseline = prcl->yBottom + descender;
    else baseline = prcl->yTop - ascender;
    LONG x = prcl->xLeft;
    if (flCmd & DT_CENTER) x = prcl->xLeft + (room - width) / 2;
    else if (flCmd & DT_RIGHT) x = prcl->xRight - width;

    if (flCmd & DT_QUERYEXTENT) {
        *prcl = {x, baseline - descender, x + width, baseline + ascender};
        return used;
    }
    if (flCmd & DT_ERASERECT && ps->CanDraw()) FillDeviceRect(*ps->surface, ps->Clip(), ps->ToDevice(*prcl), back, FM_OVERPAINT);
    if (flCmd & DT_HALFTONE) fore = BlendPixel(fore, back, 128) & 0xFFFFFF;

    // Draw with the given colours, leaving the PS's own attributes as they were.
    PsAttributes saved = ps->attrs;
    ps->attrs.colors.rgbMode = true;
    ps->attrs.color = LONG(fore);
    ps->attrs.backColor = LONG(back);
    ps->attrs.mix = FM_OVERPAINT;
    ps->attrs.backMix = BM_LEAVEALONE;
    ULONG extra = (flCmd & DT_UNDERSCORE ? CHS_UNDERSCORE : 0) | (flCmd & DT_STRIKEOUT ? CHS_STRIKEOUT : 0);
    DrawString(*ps, {x, baseline}, LONG(n), shown.text.data(), nullptr, nullptr, prcl, extra);
    if (shown.mnemonic >= 0 && ps->CanDraw()) {
        std::vector<LONG> offsets = CharOffsets(glyphs.get(), LONG(n), shown.text.data(), nullptr);
        LONG y = baseline - std::max<LONG>(1, std::min<LONG>(2, descender));
        RECTL line{x + offsets[size_t(shown.mnemonic)], y, x + offsets[size_t(shown.mnemonic) + 1], y + 1};
        DeviceRect d = ps->ToDevice(line).Intersect(ps->ToDevice(*prcl));
        FillDeviceRect(*ps->surface, ps->Clip(), d, fore, FM_OVERPAINT);
    }
    ps->attrs = std::move(saved);
    return used;
}

}  // extern "C"
