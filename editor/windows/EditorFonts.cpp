/*
 * Turns a face and point size into a logical font and selects the editor font into a presentation
 * space. MeasureFont opens a memory device context and calls SelectEditorFont, which copies the
 * settings, has CreateBitmapFont settle the code page and create the font, and stores the cell
 * size in the view. Face and size in the settings are shared between threads and are read and
 * written under FontSettingsLock.
 */
#include "editor/windows/EditorFonts.h"
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include "editor/windows/FontList.h"
#include "editor/windows/PaintSettings.h"
#include "editor/engine/WindowServices.h"
#include "editor/records/MainWindow.h"
#include "editor/records/TextView.h"

namespace {

// Atomic because fonts are created on several threads while a test may set or clear the hook.
std::atomic<LogFontCreator> creator{nullptr};

LONG CreateLogFont(HPS hps, LONG lcid, FATTRS* fat) {
    LogFontCreator create = creator.load();
    return create ? create(hps, nullptr, lcid, fat) : GpiCreateLogFont(hps, nullptr, lcid, fat);
}

// A font request as the editor makes every one: face and match from the
// list when found, the code page given, no size of its own.
FATTRS FontRequest(HPS hps, const char* face, LONG pointSize, USHORT selection, ULONG codePage) {
    // Starts zeroed, so whatever the font list does not fill in stays 0 and is left for GPI to
    // choose.
    FATTRS fat{};
    fat.usRecordLength = sizeof(FATTRS);
    fat.fsSelection = selection;
    fat.usCodePage = USHORT(codePage);
    fat.fsFontUse = FATTR_FONTUSE_NOMIX;
    // The shared pointer keeps this list alive through the search, even if another thread replaces
    // it meanwhile.
    std::shared_ptr<const FontFamilyList> list = GetBitmapFontList(hps);
    FindFaceAndSize(list.get(), face, pointSize, &fat);
    return fat;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    // Longer text is cut to 511 characters; vsnprintf still ends it with a zero.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The settings' face and size, read together.
void CurrentFontSetting(char (&face)[80], LONG* size) {
    std::lock_guard lock(FontSettingsLock());
    std::memcpy(face, PaintSettings().FontName, sizeof face);
    // A name that fills all 80 bytes would have no end, so the last byte is forced to zero.
    face[sizeof face - 1] = 0;
    *size = PaintSettings().FontSize;
}

void LogSelectError(HPS hps, LONG result, const char* face, LONG size) {
    WritePaintErrorLog(Printf("Select font error:  hps[%X]  lMatch[%d]  FontName[%s]  FontSize[%d]", unsigned(hps),
                              int(result), face, int(size)));
}

}  // namespace

LONG CreateNamedFont(HPS hps, LONG lcid, const char* face, LONG pointSize, USHORT selection, ULONG codePage) {
    if (codePage == 0) codePage = ProcessCodePage();
    FATTRS fat = FontRequest(hps, face, pointSize, selection, codePage);
    return CreateLogFont(hps, lcid, &fat);
}

LONG CreateBitmapFont(TextView* view, HPS hps, LONG lcid, const char* face, LONG pointSize, USHORT selection,
                      ULONG codePage, LONG forced) {
    ULONG cp = codePage;
    // With 850 from the caller and 1004 from the file, the view gets 1004, or 850 when forced.
    if (USHORT ea = view->EACodePage.load(); ea != 0 && !forced) cp = ea;
    // A code page the display cannot show (a damaged ".CODEPAGE" EA, say)
    // would fail every font of the view; the process code page stands in.
    if (cp == 0 || !GpiSetCp(hps, cp)) {
        cp = ProcessCodePage();
        GpiSetCp(hps, cp);
    }
    // SelectEditorFont passes this value back in as the caller's code page, so the choice made
    // here is the starting point of the next call.
    if (view->CodePage != LONG(cp)) view->CodePage = LONG(cp);
    FATTRS fat = FontRequest(hps, face, pointSize, selection, cp);
    LONG result = GPI_ERROR;
    int attempt = 0;
    // Repeats the same request unchanged. The default font ends the loop as well as a match; only
    // GPI_ERROR is tried again.
    for (; attempt < kFontAttempts; ++attempt) {
        result = CreateLogFont(hps, lcid, &fat);
        if (result != GPI_ERROR) break;
    }
    if (result == GPI_ERROR) {
        // One byte longer than the face field, so a name that fills the field still ends with a
        // zero.
        char faceOut[FACESIZE + 1] = {};
        std::memcpy(faceOut, fat.szFacename, FACESIZE);
        WritePaintErrorLog(Printf("CreateBitmapFont Error:   i[%d]  hps[%X]  lMatch [%d]  fat.lMatch[%d]  FacenameIn[%s]  "
                                  "FacenameOut[%s]  iPointSize[%d]  CodePage[%d]",
                                  kFontAttempts - 1, unsigned(hps), int(result), int(fat.lMatch), face ? face : "",
                                  faceOut, int(pointSize), int(cp)));
    }
    return result;
}

BOOL SelectEditorFont(TextView* view, HPS hps) {
    if (!view || hps == NULLHANDLE) return FALSE;
    char face[80];
    LONG size = 0;
    CurrentFontSetting(face, &size);
    LONG result = CreateBitmapFont(view, hps, view->FontLcid, face, size, 0, ULONG(view->CodePage), view->CodePageForced);
    // The default font is accepted for the face from the settings, but the fallback below must be
    // a real match.
    if (result != FONT_MATCH && result != FONT_DEFAULT) {
        LogSelectError(hps, result, face, size);
        {
            // The fallback is written into the settings, so later calls and
            // the saved settings use it.
            std::lock_guard lock(FontSettingsLock());
            quillpad::SettingsRecord& s = PaintSettings();
            std::memset(s.FontName, 0, sizeof s.FontName);
            std::strcpy(s.FontName, kFallbackFontName);
            s.FontSize = kFallbackFontSize;
        }
        result = CreateBitmapFont(view, hps, view->FontLcid, kFallbackFontName, kFallbackFontSize, 0,
                                  ULONG(view->CodePage), view->CodePageForced);
        if (result != FONT_MATCH) {
            LogSelectError(hps, result, kFallbackFontName, kFallbackFontSize);
            Windows().MessageBox(BoxKind::Error, "Font error", "Multiple font selection errors.\n\nPlease close and restart Quillpad.");
            return FALSE;
        }
    }
    if (!GpiSetCharSet(hps, view->FontLcid)) return FALSE;
    FONTMETRICS fm{};
    if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) return FALSE;
    POINTL box[TXTBOX_COUNT] = {};
    GpiQueryTextBox(hps, 1, "A", TXTBOX_COUNT, box);
    // The cell height is the largest ascender plus the largest descender: 12 and 4 give 16.
    LONG cellCy = fm.lMaxAscender + fm.lMaxDescender;
    // The width comes from the box of a single letter, so the cell fits all characters only in a
    // fixed-pitch font. Corners at 0 and 8 give 8.
    LONG cellCx = box[TXTBOX_BOTTOMRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
    // Written only when they change: painters on several threads measure
    // the same font.
    if (view->CellCy != cellCy) view->CellCy = cellCy;
    if (view->Descender != fm.lMaxDescender) view->Descender = fm.lMaxDescender;
    if (view->CellCx != cellCx) view->CellCx = cellCx;
    GpiSetBackMix(hps, BM_OVERPAINT);
    GpiSetMix(hps, FM_OVERPAINT);
    return TRUE;
}

BOOL MeasureFont(TextView* view) {
    if (!view) return FALSE;
    // Cleared first, so a failure on the way returns 0 and not the result of an earlier
    // measurement.
    view->FontOk = 0;
    char driver[] = "DISPLAY";
    DEVOPENSTRUC dop{};
    dop.pszDriverName = driver;
    HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 5, reinterpret_cast<PDEVOPENDATA>(&dop), NULLHANDLE);
    if (hdc == DEV_ERROR) return view->FontOk;
    SIZEL size{0, 0};
    HPS hps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    if (hps != GPI_ERROR) {
        if (SelectEditorFont(view, hps)) view->FontOk = 1;
        // The space is associated with the device context, so it is destroyed before the context
        // is closed.
        GpiDestroyPS(hps);
    }
    DevCloseDC(hdc);
    return view->FontOk;
}

void SetLogFontCreator(LogFontCreator create) { creator.store(create); }
