/*
 * Fills the face and size lists of the print dialog and turns the user's selection into a PrnFont.
 * GetPrnFonts reads the fonts into the table and hangs each font's lMatch on its list item;
 * GetPrnSizes and StorePrnFontSelection go back from that handle to the table, so they need the
 * table that filled the list. Scalable faces take their sizes from a fixed table, bitmap faces
 * from their own variants. SelectScalableFont works apart from the lists and asks the presentation
 * space directly.
 */
#include "shared/print/PrinterFontList.h"
#include "shared/Globals.h"
#include "os2/pmdlg.h"
#include "tarncore/tarncore.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace tarncore::print {

namespace {

void Warn(const std::string& text) {
    if (AppData* app = tw::App()) {
        std::snprintf(app->szWarn, sizeof app->szWarn, "%s", text.c_str());
        PostWarnMsg(0, TRUE);
    }
}

SHORT Selection(HWND list) { return SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)); }
LONG HandleOf(HWND list, SHORT item) { return LONGFROMMR(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(item), MPVOID)); }
// A hit here is not taken as equality: callers read the item's text back and compare it
// themselves.
SHORT Search(HWND list, const std::string& text) {
    return SHORT1FROMMR(WinSendMsg(list, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, LIT_FIRST), MPFROMP(text.c_str())));
}
// The length is bounded by the field, so a name that fills it without a terminator is still read
// correctly.
std::string Face(const FONTMETRICS& fm) { return std::string(fm.szFacename, strnlen(fm.szFacename, FACESIZE)); }
bool Scalable(const FONTMETRICS& fm) { return fm.fsDefn != 0; }

// A bitmap variant's size as the list shows it.
std::string SizeText(SHORT decipoints) {
    // Whole division would show 85 decipoints as "8", the same text as 80, and the duplicate test
    // in GetPrnSizes would drop one of them.
    if (decipoints == 85) return "8.5";
    return std::to_string(decipoints / 10);
}

}  // namespace

// The pointer leads into the vector, so it holds only until GetPrnFonts fills the table again.
const FONTMETRICS* PrnFontTable::Find(LONG match) const {
    for (const FONTMETRICS& fm : fonts)
        if (fm.lMatch == match) return &fm;
    return nullptr;
}

LONG GetPrnFonts(HPS hps, HWND fontList, BOOL fixedOnly, BOOL printerOnly, PrnFont* current, PrnFontTable& t) {
    t.fontCount = t.listedFontCount = 0;
    LONG wanted = 0;
    // Asking for zero fonts returns how many there are; the second call fetches them.
    LONG count = GpiQueryFonts(hps, QF_PUBLIC | QF_PRIVATE, nullptr, &wanted, sizeof(FONTMETRICS), nullptr);
    if (count <= 0) {
        char text[128];
        std::snprintf(text, sizeof text, "No fonts found. Reselect printer  [%X]  [%d]  %d]", unsigned(hps), int(count), -1);
        Warn(text);
        t.fontCount = count;
        t.fonts.clear();
        return count;
    }
    t.fonts.assign(size_t(count), FONTMETRICS{});
    wanted = count;
    GpiQueryFonts(hps, QF_PUBLIC | QF_PRIVATE, nullptr, &wanted, sizeof(FONTMETRICS), t.fonts.data());
    // Keeps only the records the second call delivered: with a count of 12 and 10 returned, the
    // two empty ones are dropped.
    t.fonts.resize(size_t(std::max<LONG>(0, std::min(wanted, count))));
    t.fontCount = LONG(t.fonts.size());
    WinSendMsg(fontList, LM_DELETEALL, MPVOID, MPVOID);
    t.fontListed = t.fontSelected = false;
    // Without a current font the wanted name is empty, which matches nothing, since nameless fonts
    // are left out below.
    const std::string wantedFace = current ? std::string(current->faceName, strnlen(current->faceName, sizeof current->faceName)) : "";
    for (const FONTMETRICS& fm : t.fonts) {
        // A match number of 0 cannot serve as an item handle: the duplicate test below takes a
        // zero handle as no entry.
        if (fm.lMatch == 0 || (printerOnly && fm.lMatch > 0)) continue;
        if (!fm.szFacename[0] || (fixedOnly && !(fm.fsType & FM_TYPE_FIXED))) continue;
        const std::string face = Face(fm);
        SHORT found = Search(fontList, face);
        if (found >= 0 && HandleOf(fontList, found) != 0) {
            char text[FACESIZE + 1] = {};
            WinSendMsg(fontList, LM_QUERYITEMTEXT, MPFROM2SHORT(found, sizeof text), MPFROMP(text));
            if (face == text) continue;  // each face once
        }
        t.fontListed = true;
        ++t.listedFontCount;
        SHORT at = SHORT1FROMMR(WinSendMsg(fontList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(face.c_str())));
        if (at < 0) continue;
        WinSendMsg(fontList, LM_SETITEMHANDLE, MPFROMSHORT(at), MPFROMLONG(fm.lMatch));
        if (face == wantedFace && WinSendMsg(fontList, LM_SELECTITEM, MPFROMSHORT(at), MPFROMSHORT(TRUE)))
            t.fontSelected = true;
    }
    if (!t.fontSelected && t.fontListed) {
        // The stored face is not there: the table's first font that is
        // listed (the filters may have left out the very first).
        SHORT n = SHORT1FROMMR(WinSendMsg(fontList, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
        // The outer loop runs over the table because the list is sorted: its item 0 is the first
        // by name, not the first the system reported. The loop ends at the first font found in the
        // list, whether or not selecting it works.
        for (const FONTMETRICS& fm : t.fonts) {
            SHORT item = -1;
            for (SHORT i = 0; i < n && item < 0; ++i)
                if (HandleOf(fontList, i) == fm.lMatch) item = i;
            if (item < 0) continue;
            if (WinSendMsg(fontList, LM_SELECTITEM, MPFROMSHORT(item), MPFROMSHORT(TRUE))) {
                if (current) std::snprintf(current->faceName, sizeof current->faceName, "%s", Face(fm).c_str());
                t.fontSelected = true;
            }
            break;
        }
    }
    if (t.fontListed) return t.fontCount;
    // Nothing passed the filters: the presentation space's current font alone.
    FONTMETRICS fm{};
    if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) return t.fontCount;
    // The table shrinks to this one font, so that GetPrnSizes finds the item's handle in it.
    t.fonts.assign(1, fm);
    SHORT at = SHORT1FROMMR(WinSendMsg(fontList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(Face(fm).c_str())));
    WinSendMsg(fontList, LM_SETITEMHANDLE, MPFROMSHORT(at), MPFROMLONG(fm.lMatch));
    if (at >= 0 && WinSendMsg(fontList, LM_SELECTITEM, MPFROMSHORT(at), MPFROMSHORT(TRUE))) {
        if (current) std::snprintf(current->faceName, sizeof current->faceName, "%s", Face(fm).c_str());
        t.fontSelected = true;
        t.fontCount = 1;
    }
    return t.fontCount;
}

LONG GetPrnSizes(HWND fontList, HWND sizeList, PrnFont* current, const PrnFontTable& t) {
    SHORT item = Selection(fontList);
    // Without a selected face the size list stays as it is; from here on it is emptied, even when
    // the face is missing from the table.
    if (item < 0) return -1;
    const FONTMETRICS* face = t.Find(HandleOf(fontList, item));
    WinSendMsg(sizeList, LM_DELETEALL, MPVOID, MPVOID);
    if (!face) return FALSE;
    // The stored size as the list shows it: "8.5" is found by its decipoints.
    const LONG deci = current ? current->decipoints : 100;
    const std::string stored = deci == 85 ? "8.5" : std::to_string(current ? current->points : 10);
    if (Scalable(*face)) {
        // Appending at the end keeps item numbers equal to indexes into kOutlineSizes. These items
        // get no handles; the position alone carries the size.
        for (LONG size : kOutlineSizes)
            WinSendMsg(sizeList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(std::to_string(size).c_str()));
        SHORT at = Search(sizeList, stored);
        char text[16] = {};
        if (at >= 0) WinSendMsg(sizeList, LM_QUERYITEMTEXT, MPFROM2SHORT(at, sizeof text), MPFROMP(text));
        // A stored "8.5" is no outline size, so it falls back to item 6 and `current` becomes 10
        // points, 100 decipoints.
        if (at < 0 || stored != text) at = 6;
        if (current) {
            current->points = kOutlineSizes[at];
            current->decipoints = 10 * kOutlineSizes[at];
            current->bitmapFont = 0;
        }
        return LONGFROMMR(WinSendMsg(sizeList, LM_SELECTITEM, MPFROMSHORT(at), MPFROMSHORT(TRUE)));
    }
    const std::string faceName = Face(*face);
    for (const FONTMETRICS& fm : t.fonts) {
        // Bitmap sizes are separate fonts with the same face name, so the whole table is searched.
        // Only negative match numbers count, and generic fonts are left out.
        if (fm.lMatch >= 0 || Face(fm) != faceName || (fm.fsDefn & FM_DEFN_GENERIC)) continue;
        const std::string text = SizeText(fm.sNominalPointSize);
        SHORT found = Search(sizeList, text);
        char have[16] = {};
        if (found >= 0) WinSendMsg(sizeList, LM_QUERYITEMTEXT, MPFROM2SHORT(found, sizeof have), MPFROMP(have));
        // When two variants show the same size text, the first one in table order keeps the item
        // and its handle.
        if (found >= 0 && text == have) continue;
        SHORT at = SHORT1FROMMR(WinSendMsg(sizeList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.c_str())));
        WinSendMsg(sizeList, LM_SETITEMHANDLE, MPFROMSHORT(at), MPFROMLONG(fm.lMatch));
    }
    SHORT at = Search(sizeList, stored);
    char text[16] = {};
    if (at >= 0) WinSendMsg(sizeList, LM_QUERYITEMTEXT, MPFROM2SHORT(at, sizeof text), MPFROMP(text));
    if (at < 0 || stored != text) at = 6;
    SHORT n = SHORT1FROMMR(WinSendMsg(sizeList, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    // The default item 6 may lie past the end of a short list: with four sizes it becomes 3, and
    // with none it becomes -1 and nothing is selected.
    if (at >= n) at = n - 1;
    BOOL selected = at >= 0 && WinSendMsg(sizeList, LM_SELECTITEM, MPFROMSHORT(at), MPFROMSHORT(TRUE));
    if (selected && current) {
        if (const FONTMETRICS* variant = t.Find(HandleOf(sizeList, at))) {
            // The nominal size is in decipoints: 85 is stored as 85 decipoints and 8 points, and
            // the next fill finds it again through the decipoints.
            current->decipoints = variant->sNominalPointSize;
            current->points = variant->sNominalPointSize / 10;
        }
        current->bitmapFont = 1;
    }
    return selected;
}

// The record is written step by step, so a FALSE result can leave some fields already changed.
BOOL StorePrnFontSelection(HWND fontList, HWND sizeList, PrnFont* target, const PrnFontTable& t) {
    SHORT item = Selection(fontList);
    if (item < 0 || !target) return FALSE;
    target->lMatch = HandleOf(fontList, item);
    const FONTMETRICS* face = t.Find(target->lMatch);
    if (!face || !face->szFacename[0]) return FALSE;
    std::snprintf(target->faceName, sizeof target->faceName, "%s", Face(*face).c_str());
    SHORT size = Selection(sizeList);
    if (Scalable(*face)) {
        target->bitmapFont = 0;
        // With no size selected the record keeps its earlier size, and the final test then decides
        // on that one.
        if (size >= 0 && size < SHORT(std::size(kOutlineSizes))) {
            target->points = kOutlineSizes[size];
            target->decipoints = 10 * kOutlineSizes[size];
        }
    } else if (size >= 0) {
        // Each bitmap size is a font of its own, so the size item's match number replaces the
        // face's. CreatePrnLogFont uses it to pick exactly this variant.
        target->lMatch = HandleOf(sizeList, size);
        target->bitmapFont = 1;
        if (const FONTMETRICS* variant = t.Find(target->lMatch); variant && variant->sNominalPointSize) {
            target->decipoints = variant->sNominalPointSize;
            target->points = variant->sNominalPointSize / 10;
        }
    }
    return target->decipoints != 0 && target->faceName[0];
}

LONG SelectScalableFont(HPS hps, const char* face) {
    LONG wanted = 0;
    LONG count = GpiQueryFonts(hps, QF_PUBLIC | QF_PRIVATE, face, &wanted, sizeof(FONTMETRICS), nullptr);
    if (count <= 0) return 0;
    std::vector<FONTMETRICS> fonts(static_cast<size_t>(count));
    wanted = count;
    GpiQueryFonts(hps, QF_PUBLIC | QF_PRIVATE, face, &wanted, sizeof(FONTMETRICS), fonts.data());
    // Only a font at 1000 by 1000 is taken, so a bitmap font of the same face is passed over even
    // when it comes first.
    for (LONG i = 0; i < std::min(wanted, count); ++i)
        if (fonts[size_t(i)].sXDeviceRes == 1000 && fonts[size_t(i)].sYDeviceRes == 1000) return fonts[size_t(i)].lMatch;
    return 0;
}

}  // namespace tarncore::print
