/*
 * Builds the list of display fonts once per process and searches it. BuildCatalog maps PM face
 * names to installed Terminus and DejaVu files and makes an entry for each size whose metrics
 * FillMetrics can read, all under FreeTypeLock. The searches by match number, by face and size,
 * and for the default return pointers into that constant list, so they stay valid and must not be
 * freed. They return null when nothing fits.
 */
#include "os2/gpi/FontCatalog.h"
#include "os2/gpi/FreeTypeFaces.h"
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace os2::gpi {

namespace {

// The pixel height is chosen per size and not calculated: 10 points is 14 pixels in the fixed
// faces but 13 in the proportional ones.
struct SizePair { int points, pixels; };

const std::vector<SizePair>& CellSizes() {
    static const std::vector<SizePair> sizes = {{8, 12}, {10, 14}, {11, 16}, {12, 18}, {14, 20}, {16, 22}, {18, 24}, {20, 28}, {24, 32}};
    return sizes;
}

const std::vector<SizePair>& ProportionalSizes() {
    static const std::vector<SizePair> sizes = {{8, 11}, {9, 12}, {10, 13}, {12, 16}, {14, 19}, {18, 24}, {24, 32}};
    return sizes;
}

// The face is the name programs ask for; the family and the two styles are what FindFontFile looks
// for.
struct FaceMapping {
    const char* face;
    const char* family;
    const char* regular;
    const char* bold;
    bool fixed;
};

// The order counts: match numbers are given out along it, and DefaultFont may fall back to the
// first entry.
const FaceMapping kFaces[] = {
    {"System VIO", "Terminus", "Medium", "Bold", true},
    {"System Monospaced", "Terminus", "Medium", "Bold", true},
    {"Courier", "Terminus", "Medium", "Bold", true},
    {"System Proportional", "DejaVu Sans", "Book", "Bold", false},
    {"Helv", "DejaVu Sans", "Book", "Bold", false},
    {"WarpSans", "DejaVu Sans", "Book", "Bold", false},
    {"Tms Rmn", "DejaVu Serif", "Book", "Bold", false},
};

// Metrics of one size, read from the font with FreeTypeLock held.
bool FillMetrics(FontEntry& entry) {
    FT_Face face = OpenFace(entry.file);
    // A failure here leaves this one size out of the catalog.
    if (!face || !SetPixelHeight(face, entry.pixels)) return false;
    const FT_Size_Metrics& m = face->size->metrics;
    // FreeType measures in 64ths of a pixel, and adding 63 rounds up: 705 becomes 12. Its
    // descender is negative below the baseline, hence the change of sign.
    LONG ascender = LONG((m.ascender + 63) >> 6);
    LONG descender = LONG((-m.descender + 63) >> 6);
    // A fixed cell has to be exactly as high as asked. In a 16-pixel cell with ascender 13 and
    // descender 4, the descender becomes 3.
    if (entry.fixed && ascender + descender != entry.pixels) descender = entry.pixels - ascender;
    LONG maxAdvance = LONG((m.max_advance + 63) >> 6);
    // These estimates serve when the font cannot load an 'x'.
    LONG average = maxAdvance, xHeight = ascender / 2;
    if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0) {
        xHeight = LONG(face->glyph->metrics.height >> 6);
        average = LONG((face->glyph->advance.x + 32) >> 6);
    }
    // The widest advance gives way to that of 'x', so that a fixed font reports one width
    // throughout.
    if (entry.fixed) maxAdvance = average;

    FONTMETRICS& fm = entry.metrics;
    std::memset(&fm, 0, sizeof fm);
    // Copying at most FACESIZE - 1 characters into the zeroed structure keeps the name terminated.
    // Programs see the PM face here, not the family of the file.
    std::strncpy(fm.szFamilyname, entry.face.c_str(), FACESIZE - 1);
    std::strncpy(fm.szFacename, entry.face.c_str(), FACESIZE - 1);
    fm.usCodePage = 850;
    fm.lEmHeight = ascender + descender;
    fm.lXHeight = xHeight;
    fm.lMaxAscender = ascender;
    fm.lMaxDescender = descender;
    fm.lLowerCaseAscent = ascender;
    fm.lLowerCaseDescent = descender;
    fm.lInternalLeading = 0;
    fm.lExternalLeading = 0;
    fm.lAveCharWidth = average;
    fm.lMaxCharInc = maxAdvance;
    fm.lEmInc = maxAdvance;
    fm.lMaxBaselineExt = ascender + descender;
    fm.usWeightClass = 5;
    fm.usWidthClass = 5;
    fm.sXDeviceRes = 96;
    fm.sYDeviceRes = 96;
    // The next three fields count from this 1: 254 stands for character 255, and 31 for 32, the
    // space.
    fm.sFirstChar = 1;
    fm.sLastChar = 254;     // relative to sFirstChar
    fm.sDefaultChar = 31;   // a blank, relative to sFirstChar
    fm.sBreakChar = 31;
    // In tenths of a point, so 10 points is 100.
    fm.sNominalPointSize = SHORT(entry.points * 10);
    fm.sMinimumPointSize = fm.sNominalPointSize;
    fm.sMaximumPointSize = fm.sNominalPointSize;
    fm.fsType = entry.fixed ? FM_TYPE_FIXED : 0;
    fm.fsDefn = 0;  // a raster font of the display
    fm.fsCapabilities = 0;
    fm.lSubscriptXSize = average;
    fm.lSubscriptYSize = fm.lEmHeight / 2;
    fm.lSubscriptYOffset = descender;
    fm.lSuperscriptXSize = average;
    fm.lSuperscriptYSize = fm.lEmHeight / 2;
    fm.lSuperscriptYOffset = ascender / 2;
    fm.lUnderscoreSize = 1;
    // The underline is kept within the descender.
    fm.lUnderscorePosition = descender > 1 ? 1 : descender;
    fm.lStrikeoutSize = 1;
    fm.lStrikeoutPosition = xHeight / 2;
    fm.lMatch = entry.match;
    fm.panose.bFamilyType = 2;
    fm.panose.bProportion = entry.fixed ? 9 : 3;
    return true;
}

std::vector<FontEntry> BuildCatalog() {
    std::vector<FontEntry> entries;
    std::lock_guard lock(FreeTypeLock());
    LONG nextMatch = 1;
    for (const auto& mapping : kFaces) {
        std::string regular = FindFontFile(mapping.family, mapping.regular);
        std::string bold = FindFontFile(mapping.family, mapping.bold);
        // Both files are replaced together, so regular and bold come from the same family. A
        // proportional face without its font is left out.
        if (regular.empty() && mapping.fixed) {
            regular = FindFontFile("DejaVu Sans Mono", "Book");
            bold = FindFontFile("DejaVu Sans Mono", "Bold");
        }
        if (regular.empty()) continue;
        for (const auto& size : mapping.fixed ? CellSizes() : ProportionalSizes()) {
            FontEntry entry;
            entry.face = mapping.face;
            // The number is used up even if FillMetrics then fails, so there may be gaps but no
            // duplicates, and 0 is never given.
            entry.match = nextMatch++;
            entry.points = size.points;
            entry.pixels = size.pixels;
            entry.fixed = mapping.fixed;
            entry.file = regular;
            // Without a bold file the regular one serves for both.
            entry.boldFile = bold.empty() ? regular : bold;
            if (FillMetrics(entry)) entries.push_back(std::move(entry));
        }
    }
    return entries;
}

}  // namespace

const std::vector<FontEntry>& FontCatalog() {
    static const std::vector<FontEntry> catalog = BuildCatalog();
    return catalog;
}

const FontEntry* FindFontByMatch(LONG match) {
    for (const auto& entry : FontCatalog())
        if (entry.match == match) return &entry;
    return nullptr;
}

const FontEntry* FindFontByFace(const char* face, LONG maxBaselineExt, LONG aveCharWidth) {
    if (!face || !*face) return nullptr;
    const auto& catalog = FontCatalog();
    bool exact = false;
    // An exact spelling anywhere in the catalog rules out the others; otherwise case is ignored,
    // so "helv" finds "Helv".
    for (const auto& entry : catalog) exact = exact || entry.face == face;
    const FontEntry* best = nullptr;
    long bestScore = 0;
    for (const auto& entry : catalog) {
        if (exact ? entry.face != face : strcasecmp(entry.face.c_str(), face) != 0) continue;
        long score;
        if (maxBaselineExt > 0 || aveCharWidth > 0) {
            score = 0;
            // Height counts four times as much as width: one pixel of height weighs the same as
            // four of average width.
            if (maxBaselineExt > 0) score += 4 * std::labs(long(entry.metrics.lMaxBaselineExt) - maxBaselineExt);
            if (aveCharWidth > 0) score += std::labs(long(entry.metrics.lAveCharWidth) - aveCharWidth);
        } else {
            // With no size asked for, the nearest to 11 points is taken for fixed faces and to 10
            // for the others.
            score = std::labs(long(entry.points) - (entry.fixed ? 11 : 10));
        }
        // A tie keeps the earlier, smaller size: a fixed face asked for at height 15 alone gets
        // 14, not 16.
        if (!best || score < bestScore) { best = &entry; bestScore = score; }
    }
    return best;
}

const FontEntry* DefaultFont() {
    // Chosen once and kept. Callers must expect null, which is the result when the catalog is
    // empty.
    static const FontEntry* font = [] {
        for (const auto& entry : FontCatalog())
            if (entry.face == "System Proportional" && entry.points == 10) return &entry;
        return FontCatalog().empty() ? nullptr : &FontCatalog().front();
    }();
    return font;
}

}  // namespace os2::gpi
