/*
 * Finds font files through fontconfig, reads their design metrics through FreeType, and turns both
 * into the faces, glyph tables and FONTMETRICS that printer text is measured with. Listing and
 * name lookup both fill a PrinterFace and pass it through ReadMetrics, and a face whose file
 * cannot be read is dropped. Glyph tables come later, one per code page, on request. FreeType work
 * shares one process-wide library, whose mutex must be held while a face is opened or read; a
 * face's own mutex is taken before it. Metrics stay in design units until a character box scales
 * them.
 */
#include "os2/spl/PrinterFonts.h"
#include "os2/gpi/CodePageMap.h"
#include "os2/internal/Spooler.h"
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace os2::spl {

namespace {

// The printer fonts' own FreeType library: their faces are read only at
// their design size, apart from the display's faces and their sizes.
struct FontLibrary {
    // Guards the FT_Face objects as well as the map: loading a glyph overwrites the glyph slot
    // that all users of a face share.
    std::mutex mutex;
    FT_Library library = nullptr;
    // Keyed by file path. A null face records a file that failed to open, so it is not tried
    // again.
    std::map<std::string, FT_Face> faces;
    FontLibrary() { FT_Init_FreeType(&library); }
    ~FontLibrary() {
        // Faces go before the library, because FT_Done_FreeType destroys the faces still open in
        // it.
        for (auto& [file, face] : faces)
            if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    // Call with the mutex held.
    FT_Face Open(const std::string& file) {
        auto it = faces.find(file);
        if (it != faces.end()) return it->second;
        FT_Face face = nullptr;
        // Opens face index 0 only, which is why the fontconfig lookups below turn down fonts with
        // another index.
        if (!library || FT_New_Face(library, file.c_str(), 0, &face) != 0) face = nullptr;
        faces.emplace(file, face);
        return face;
    }
};

FontLibrary& Library() {
    static FontLibrary* library = new FontLibrary;  // faces outlive every presentation space
    return *library;
}

// fontconfig keeps its parsed configuration until FcFini; freeing it at
// exit keeps leak checkers quiet about the printer fonts too.
void FreeFontconfigAtExit() {
    // The static initialiser runs once, so FcFini is registered a single time however many lookups
    // come through here.
    static const bool registered = [] { return std::atexit(FcFini) == 0; }();
    (void)registered;
}

// The string belongs to the pattern; returning a copy lets callers destroy the pattern afterwards.
// A missing property gives an empty string.
std::string PatternString(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    return FcPatternGetString(p, object, 0, &value) == FcResultMatch ? reinterpret_cast<char*>(value) : "";
}
int PatternInt(FcPattern* p, const char* object, int fallback) {
    int value = 0;
    return FcPatternGetInteger(p, object, 0, &value) == FcResultMatch ? value : fallback;
}

bool OpenType(const std::string& file) {
    auto ends = [&](const char* ext) {
        size_t n = std::strlen(ext);
        // Ignores case, so "A.TTF" counts; the name must be longer than the extension itself.
        return file.size() > n && strcasecmp(file.c_str() + file.size() - n, ext) == 0;
    };
    return ends(".otf") || ends(".ttf");
}

// Reads the design metrics of the face's file; false when it cannot be read.
bool ReadMetrics(PrinterFace& f) {
    FontLibrary& lib = Library();
    std::lock_guard lock(lib.mutex);
    FT_Face face = lib.Open(f.file);
    // FaceMetrics divides by the em size, so a face with none is refused here.
    if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
    f.unitsPerEm = face->units_per_EM;
    f.ascender = face->ascender;
    // FreeType counts the descender as negative below the baseline; the face keeps it as a
    // positive distance, -200 becoming 200.
    f.descender = -face->descender;
    // The height runs from baseline to baseline: 1200 with ascender 900 and descender 250 leaves a
    // gap of 50. A smaller height gives 0, not a negative gap.
    f.lineGap = std::max(0, int(face->height) - f.ascender - f.descender);
    f.maxAdvance = face->max_advance_width;
    // Rough values, kept only when neither the OS/2 table nor the letter x below supplies better
    // ones.
    f.averageWidth = f.maxAdvance / 2;
    f.xHeight = f.ascender / 2;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->xAvgCharWidth > 0) f.averageWidth = os2->xAvgCharWidth;
        // The x height exists in the OS/2 table from version 2 on.
        if (os2->version >= 2 && os2->sxHeight > 0) f.xHeight = os2->sxHeight;
    } else if (FT_Load_Char(face, 'x', FT_LOAD_NO_SCALE) == 0) {
        f.averageWidth = int(face->glyph->advance.x);
        f.xHeight = int(face->glyph->metrics.height);
    }
    // Keeps a fixed pitch that fontconfig reported even when the font file does not flag it.
    f.fixed = f.fixed || FT_IS_FIXED_WIDTH(face);
    return true;
}

// Returns the file of fontconfig's closest font, which may be of another family; matchedFamily
// tells which. An empty result means no usable file, though the out values may have been filled by
// then.
std::string MatchFile(const std::string& family, bool bold, bool italic, bool* fixed, std::string* matchedFamily) {
    FreeFontconfigAtExit();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must precede FcFontMatch: the first applies the configuration's aliases,
    // the second fills in properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        file = PatternString(match, FC_FILE);
        if (fixed) *fixed = PatternInt(match, FC_SPACING, FC_PROPORTIONAL) == FC_MONO;
        if (matchedFamily) *matchedFamily = PatternString(match, FC_FAMILY);
        // The second font of a collection has index 1; opening its file at index 0 would read a
        // different font.
        if (PatternInt(match, FC_INDEX, 0) != 0) file.clear();
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

FaceList BuildEngineFaces() {
    FreeFontconfigAtExit();
    FaceList list;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Listed fonts carry only the properties named here. One left out would silently read as its
    // fallback in the loop below.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SPACING, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    // The regular, upright font of each family, OpenType before Type 1.
    struct Candidate {
        std::string file;
        int score = 0;
        bool fixed = false;
    };
    std::map<std::string, Candidate> best;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        std::string family = PatternString(font, FC_FAMILY), file = PatternString(font, FC_FILE);
        // At most FACESIZE - 1 characters, so that FaceMetrics can copy the name whole with its
        // terminating null.
        if (family.empty() || family.size() >= FACESIZE || file.empty() || PatternInt(font, FC_INDEX, 0) != 0) continue;
        int weight = PatternInt(font, FC_WEIGHT, FC_WEIGHT_REGULAR), slant = PatternInt(font, FC_SLANT, FC_SLANT_ROMAN);
        // Lowest score wins. With regular at 80 and bold at 200, a bold upright .ttf scores 120, a
        // regular italic one 1000 and a regular upright .pfb 1, so the file type decides only
        // between otherwise equal styles.
        int score = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0) + (OpenType(file) ? 0 : 1);
        auto it = best.find(family);
        // On equal scores the font listed first stays.
        if (it == best.end() || score < it->second.score)
            best[family] = {file, score, PatternInt(font, FC_SPACING, FC_PROPORTIONAL) == FC_MONO};
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    LONG match = 1;
    for (auto& [family, candidate] : best) {  // std::map: sorted by family
        auto face = std::make_shared<PrinterFace>();
        face->face = family;
        face->family = family;
        face->file = candidate.file;
        face->fixed = candidate.fixed;
        if (!ReadMetrics(*face)) continue;
        // Numbered only after the metrics were read, so the match numbers run without gaps.
        face->match = match++;
        list.push_back(std::move(face));
    }
    return list;
}

// "Courier-BoldOblique" -> family "Courier", bold and italic.
void SplitDeviceFontName(const std::string& name, std::string* family, bool* bold, bool* italic) {
    size_t dash = name.find('-');
    *family = name.substr(0, dash);
    // Only the first dash splits: "Helvetica-Narrow-Bold" gives family "Helvetica" and style
    // "Narrow-Bold", which counts as bold. Without a dash the whole name is the family.
    std::string style = dash == std::string::npos ? "" : name.substr(dash + 1);
    *bold = style.find("Bold") != std::string::npos || style.find("Demi") != std::string::npos;
    *italic = style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
    // Family names run together in PostScript names ("NewCenturySchlbk"):
    // fontconfig's aliases know both forms of the common ones.
}

}  // namespace

// The returned reference lasts as long as the face: tables are never removed, and growing the
// vector moves only the pointers to them.
const FaceGlyphs& PrinterFace::Glyphs(ULONG codePage) const {
    std::lock_guard lock(mutex_);
    for (auto& [cp, glyphs] : glyphs_)
        if (cp == codePage) return *glyphs;
    auto glyphs = std::make_unique<FaceGlyphs>();
    const gpi::CodePageMap* map = gpi::FindCodePageMap(codePage);
    // An unknown code page uses the 850 map but is stored under the number asked for, so the next
    // request finds it.
    if (!map) map = gpi::FindCodePageMap(850);
    FontLibrary& lib = Library();
    std::lock_guard fontLock(lib.mutex);
    FT_Face face = lib.Open(file);
    for (int b = 0; b < 256; ++b) {
        char32_t c = map ? (*map)[size_t(b)] : char32_t(b);
        if (b == 0) c = U' ';
        glyphs->unicode[size_t(b)] = c;
        // Without a face the glyphs and advances stay 0, while the characters are still filled in.
        if (!face) continue;
        // A character the font lacks gives index 0, and the advance is then that of glyph 0.
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
        glyphs->glyph[size_t(b)] = index;
        glyphs->advance[size_t(b)] = int(advance);
    }
    glyphs_.emplace_back(codePage, std::move(glyphs));
    return *glyphs_.back().second;
}

const FaceList& EngineFaces() {
    static const FaceList* faces = new FaceList(BuildEngineFaces());
    return *faces;
}

FaceList DeviceFaces(const Destination& destination) {
    FaceList list;
    // Counts down from -1; a font whose file cannot be found or read uses up no number.
    LONG match = -1;
    for (const std::string& name : destination.deviceFonts) {
        auto face = std::make_shared<PrinterFace>();
        // The face keeps the printer's name for the font, while family receives that of the file
        // standing in for it.
        face->face = name;
        face->device = true;
        std::string family;
        SplitDeviceFontName(name, &family, &face->bold, &face->italic);
        face->file = MatchFile(family, face->bold, face->italic, &face->fixed, &face->family);
        if (face->file.empty() || !ReadMetrics(*face)) continue;
        face->match = match--;
        list.push_back(std::move(face));
    }
    return list;
}

// Remembers each answer by name, null included, so fontconfig is asked once per name. The face's
// match stays 0, outside both numbered lists.
std::shared_ptr<const PrinterFace> SubstituteFace(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const PrinterFace>> known;
    std::lock_guard lock(mutex);
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    auto face = std::make_shared<PrinterFace>();
    std::string family;
    SplitDeviceFontName(name, &family, &face->bold, &face->italic);
    face->face = name;
    face->file = MatchFile(family.empty() ? "monospace" : family, face->bold, face->italic, &face->fixed, &face->family);
    std::shared_ptr<const PrinterFace> result;
    if (!face->file.empty() && ReadMetrics(*face)) result = face;
    known.emplace(name, result);
    return result;
}

FONTMETRICS FaceMetrics(const PrinterFace& f, double cx, double cy, double unitsPerInch, ULONG codePage) {
    FONTMETRICS fm{};
    // World units per design unit: at cx 240 and 1000 units per em, an average width of 600
    // becomes 144.
    const double sx = cx / f.unitsPerEm, sy = cy / f.unitsPerEm;
    auto rx = [&](double v) { return LONG(std::lround(v * sx)); };
    auto ry = [&](double v) { return LONG(std::lround(v * sy)); };
    // The structure starts zeroed, so copying at most FACESIZE - 1 characters leaves the
    // terminating null in place.
    std::strncpy(fm.szFamilyname, f.family.empty() ? f.face.c_str() : f.family.c_str(), FACESIZE - 1);
    std::strncpy(fm.szFacename, f.face.c_str(), FACESIZE - 1);
    fm.usCodePage = USHORT(codePage);
    fm.lEmHeight = LONG(std::lround(cy));
    fm.lXHeight = ry(f.xHeight);
    fm.lMaxAscender = ry(f.ascender);
    fm.lMaxDescender = ry(f.descender);
    fm.lLowerCaseAscent = fm.lMaxAscender;
    fm.lLowerCaseDescent = fm.lMaxDescender;
    fm.lMaxBaselineExt = fm.lMaxAscender + fm.lMaxDescender;
    // What the font's full height exceeds the em by: ascent 220 and descent 60 at an em of 240
    // give 40.
    fm.lInternalLeading = std::max<LONG>(0, fm.lMaxBaselineExt - fm.lEmHeight);
    fm.lExternalLeading = ry(f.lineGap);
    fm.lAveCharWidth = rx(f.averageWidth);
    fm.lMaxCharInc = rx(f.maxAdvance);
    fm.lEmInc = LONG(std::lround(cx));
    fm.usWeightClass = f.bold ? 7 : 5;
    fm.usWidthClass = 5;
    fm.sXDeviceRes = 1000;
    fm.sYDeviceRes = 1000;
    fm.sFirstChar = 1;
    // This and the next two are offsets from sFirstChar: 1 + 254 is 255, and 1 + 31 is 32, the
    // space.
    fm.sLastChar = 254;
    fm.sDefaultChar = 31;
    fm.sBreakChar = 31;
    double points = unitsPerInch > 0 ? cy * 72.0 / unitsPerInch : 12.0;
    // In tenths of a point: cy 240 at 1440 units per inch is 12 points, stored as 120. The clamp
    // keeps the value inside a SHORT.
    fm.sNominalPointSize = SHORT(std::clamp(std::lround(points * 10), 1L, 32000L));
    fm.sMinimumPointSize = 10;
    fm.sMaximumPointSize = 7200;
    fm.fsType = f.fixed ? FM_TYPE_FIXED : 0;
    fm.fsDefn = FM_DEFN_OUTLINE;
    fm.fsSelection = USHORT((f.bold ? FM_SEL_BOLD : 0) | (f.italic ? FM_SEL_ITALIC : 0));
    fm.lSubscriptXSize = fm.lAveCharWidth;
    fm.lSubscriptYSize = fm.lEmHeight / 2;
    fm.lSubscriptYOffset = fm.lMaxDescender;
    fm.lSuperscriptXSize = fm.lAveCharWidth;
    fm.lSuperscriptYSize = fm.lEmHeight / 2;
    fm.lSuperscriptYOffset = fm.lMaxAscender / 2;
    // At least one unit, so that the line does not vanish at small boxes.
    fm.lUnderscoreSize = std::max<LONG>(1, fm.lEmHeight / 20);
    fm.lUnderscorePosition = std::max<LONG>(1, fm.lMaxDescender / 2);
    fm.lStrikeoutSize = fm.lUnderscoreSize;
    fm.lStrikeoutPosition = fm.lXHeight / 2;
    fm.lMatch = f.match;
    fm.panose.bFamilyType = 2;
    fm.panose.bProportion = f.fixed ? 9 : 3;
    return fm;
}

}  // namespace os2::spl
