// Fonts and text of printer presentation spaces.
#include "os2/spl/PrinterHooks.h"
#include "os2/spl/PrinterDevice.h"
#include "os2/pmspl.h"
#include "os2/gpi/LogicalFont.h"
#include "os2/gpi/PresentationSpace.h"
#include <cmath>
#include <cstring>
#include <strings.h>

namespace os2::spl {

namespace {

// The mask keeps the page unit bits of the options. Low metric units are tenths of a millimetre,
// hence 254 to the inch.
double UnitsPerInch(ULONG options) {
    switch (options & 0x1C) {
        case PU_TWIPS: return 1440;
        case PU_LOENGLISH: return 100;
        case PU_HIENGLISH: return 1000;
        case PU_LOMETRIC: return 254;
        case PU_HIMETRIC: return 2540;
        default: return 600;  // device pels (PU_PELS, PU_ARBITRARY): the resolution the forms are measured in
    }
}

// Tries the printer's lists for Courier, then the printer's first own font, then fontconfig's
// choice. Null only when all three fail.
std::shared_ptr<const PrinterFace> DefaultFace(const PrinterDevice& device) {
    if (auto f = device.FindFace(0, "Courier")) return f;
    if (!device.deviceFaces.empty()) return device.deviceFaces.front();
    return SubstituteFace("Courier");
}

// May return null, which callers check for. The shared pointer keeps the face alive while they use
// it.
std::shared_ptr<const PrinterFace> CurrentFace(gpi::PresentationSpace& ps) {
    const gpi::LogicalFont& font = gpi::CurrentLogicalFont(ps);
    if (font.printerFace) return font.printerFace;
    return DefaultFace(*ps.printer);
}

// The character box in world units; a box never set is 12 points.
void CharBox(const gpi::PresentationSpace& ps, double* cx, double* cy) {
    // The box is held in 16.16 fixed point: 786432 is 12.0. With 1440 units per inch the fallback
    // is 240, and a width never set takes the height.
    double dx = ps.attrs.charBoxCx / 65536.0, dy = ps.attrs.charBoxCy / 65536.0;
    double fallback = 12.0 * ps.unitsPerInch / 72.0;
    *cy = dy > 0 ? dy : fallback;
    *cx = dx > 0 ? dx : *cy;
}

// Cumulative offsets of each character from the first (count + 1 values).
std::vector<double> Offsets(gpi::PresentationSpace& ps, const PrinterFace* face, LONG count, PCCH s,
                            const LONG* increments) {
    std::vector<double> x(size_t(count) + 1, 0.0);
    double cx, cy;
    CharBox(ps, &cx, &cy);
    const FaceGlyphs* glyphs = face ? &face->Glyphs(gpi::TextCodePage(ps)) : nullptr;
    const double scale = face ? cx / face->unitsPerEm : 0;
    for (LONG i = 0; i < count; ++i) {
        // Increments are already in world units and are not scaled; font advances are in design
        // units and are. With neither increments nor a face, each character adds nothing.
        double advance = increments ? increments[i]
                                    : glyphs ? glyphs->advance[static_cast<unsigned char>(s[i])] * scale : 0;
        // The sums stay unrounded, so callers round each position once and errors do not pile up.
        x[size_t(i) + 1] = x[size_t(i)] + advance;
    }
    return x;
}

// Appends one to four bytes by the size of the character: U+00E9 becomes C3 A9, U+20AC becomes E2
// 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::shared_ptr<PrinterDevice> OpenPrinterContext(LONG type, LONG count, PDEVOPENDATA data) {
    return OpenPrinterDevice(type, count, data);
}

// Width and height are those of the current form, or 0 when the device has none; an index not
// listed answers 0.
LONG PrinterCap(const PrinterDevice& device, LONG index) {
    const HCINFO* form = device.Form();
    switch (index) {
        case CAPS_FAMILY: return 0;
        case CAPS_TECHNOLOGY: return 2;  // a printer
        case CAPS_WIDTH: return form ? form->xPels : 0;
        case CAPS_HEIGHT: return form ? form->yPels : 0;
        case CAPS_VERTICAL_RESOLUTION:
        case CAPS_HORIZONTAL_RESOLUTION: return 23622;  // 600 dots per inch in dots per metre
        case CAPS_HORIZONTAL_FONT_RES:
        case CAPS_VERTICAL_FONT_RES: return 600;
        case CAPS_COLORS: return 2;
        case CAPS_COLOR_PLANES: return 1;
        case CAPS_COLOR_BITCOUNT: return 1;
        case CAPS_DEVICE_FONTS: return LONG(device.deviceFaces.size());
        default: return 0;
    }
}

void AttachPrinter(gpi::PresentationSpace& ps, std::shared_ptr<PrinterDevice> device, ULONG flOptions) {
    ps.printer = std::move(device);
    if (!ps.printer) return;
    ps.unitsPerInch = UnitsPerInch(flOptions);
    // A zero box makes CharBox answer 12 points in the page units just set, so a size from an
    // earlier association does not linger.
    ps.attrs.charBoxCx = ps.attrs.charBoxCy = 0;
}

// Fills in the matching fonts and returns how many more there were: with 14 found and 10
// requested, 10 are written and the result is 4. A request for 0 just counts them.
LONG PrinterQueryFonts(gpi::PresentationSpace& ps, ULONG options, PCSZ face, PLONG requested, LONG length,
                       PFONTMETRICS metrics) {
    std::vector<std::shared_ptr<const PrinterFace>> found;
    for (auto& f : ps.printer->AllFaces()) {
        if ((options & QF_NO_DEVICE) && f->device) continue;
        // Without QF_PUBLIC or QF_PRIVATE nothing is listed.
        if (!(options & (QF_PUBLIC | QF_PRIVATE))) continue;
        if (face && *face && strcasecmp(f->face.c_str(), face) != 0) continue;
        found.push_back(f);
    }
    const double em = 12.0 * ps.unitsPerInch / 72.0;  // fonts are listed at 12 points
    LONG wanted = std::min<LONG>(*requested, LONG(found.size()));
    if (length > 0)
        for (LONG i = 0; i < wanted; ++i) {
            FONTMETRICS fm = FaceMetrics(*found[size_t(i)], em, em, ps.unitsPerInch, gpi::TextCodePage(ps));
            // Records lie the caller's length apart. A shorter length gets the leading part of
            // each one; a longer one leaves the rest of its record untouched.
            std::memcpy(reinterpret_cast<char*>(metrics) + size_t(i) * size_t(length), &fm,
                        size_t(std::min<LONG>(length, LONG(sizeof fm))));
        }
    *requested = wanted;
    return LONG(found.size()) - wanted;
}

LONG PrinterCreateLogFont(gpi::PresentationSpace& ps, PSTR8 name, LONG lcid, const FATTRS& attrs) {
    // One byte longer than the field and zeroed, so the name is terminated even when it fills the
    // field.
    char face[FACESIZE + 1] = {};
    std::memcpy(face, attrs.szFacename, FACESIZE);
    auto logical = std::make_shared<gpi::LogicalFont>();
    logical->attrs = attrs;
    logical->codePage = attrs.usCodePage;
    if (name) std::memcpy(logical->name, *name, sizeof(STR8));
    LONG result = FONT_MATCH;
    logical->printerFace = ps.printer->FindFace(attrs.lMatch, face);
    // SubstituteFace labels its face with the name asked for, so the comparison below finds them
    // equal and the result stays FONT_MATCH.
    if (!logical->printerFace && *face) logical->printerFace = SubstituteFace(face);
    if (!logical->printerFace) {
        logical->printerFace = DefaultFace(*ps.printer);
        result = FONT_DEFAULT;
    } else if (logical->printerFace->face != face) {
        result = FONT_DEFAULT;
    }
    // Returns before the table is touched, so a font already under this lcid stays.
    if (!logical->printerFace) return GPI_ERROR;
    ps.fonts[lcid] = std::move(logical);
    return result;
}

// Measures the current font at the current character box and copies no more than length bytes.
BOOL PrinterFontMetrics(gpi::PresentationSpace& ps, LONG length, PFONTMETRICS metrics) {
    auto face = CurrentFace(ps);
    if (!face) return FALSE;
    double cx, cy;
    CharBox(ps, &cx, &cy);
    FONTMETRICS fm = FaceMetrics(*face, cx, cy, ps.unitsPerInch, gpi::TextCodePage(ps));
    std::memcpy(metrics, &fm, size_t(std::min<LONG>(length, LONG(sizeof fm))));
    return TRUE;
}

// The box is relative to the start of the string, with the baseline at 0. At cy 240, an ascender
// of 800 in 1000 gives 192 and a descender of 200 gives -48.
void PrinterTextBox(gpi::PresentationSpace& ps, LONG count, PCCH string, POINTL box[TXTBOX_COUNT]) {
    auto face = CurrentFace(ps);
    double cx, cy;
    CharBox(ps, &cx, &cy);
    LONG width = LONG(std::lround(Offsets(ps, face.get(), count, string, nullptr).back()));
    LONG ascender = face ? LONG(std::lround(face->ascender * cy / face->unitsPerEm)) : 0;
    LONG descender = face ? LONG(std::lround(face->descender * cy / face->unitsPerEm)) : 0;
    box[TXTBOX_TOPLEFT] = {0, ascender};
    box[TXTBOX_BOTTOMLEFT] = {0, -descender};
    box[TXTBOX_TOPRIGHT] = {width, ascender};
    box[TXTBOX_BOTTOMRIGHT] = {width, -descender};
    // Where a following string would start: on the baseline, after the last advance.
    box[TXTBOX_CONCAT] = {width, 0};
}

void PrinterCharPositions(gpi::PresentationSpace& ps, POINTL start, LONG count, PCCH string, const LONG* increments,
                          PPOINTL positions) {
    auto face = CurrentFace(ps);
    std::vector<double> x = Offsets(ps, face.get(), count, string, increments);
    // Each position is rounded from the unrounded sum: advances of 10.4 give 10, 21 and 31, where
    // adding rounded widths would drift to 30.
    for (LONG i = 0; i <= count; ++i) positions[i] = {start.x + LONG(std::lround(x[size_t(i)])), start.y};
}

POINTL PrinterDrawString(gpi::PresentationSpace& ps, POINTL start, LONG count, PCCH string, const LONG* increments) {
    auto face = CurrentFace(ps);
    std::vector<double> x = Offsets(ps, face.get(), count, string, increments);
    // Worked out before the checks below, so the end point is right even when nothing is drawn.
    POINTL end{start.x + LONG(std::lround(x.back())), start.y};
    PrinterDevice& dev = *ps.printer;
    const HCINFO* form = dev.Form();
    if (!dev.started || !dev.document || !face || !form || count <= 0) return end;
    double cx, cy;
    CharBox(ps, &cx, &cy);
    const FaceGlyphs& glyphs = face->Glyphs(gpi::TextCodePage(ps));
    // Points per world unit and per millimetre; k is 0.05 at 1440 units per inch.
    const double k = 72.0 / ps.unitsPerInch, mm = 72.0 / 25.4;
    GlyphRun run;
    // A plain pointer: the local shared pointer keeps the face alive until Show returns.
    run.face = face.get();
    run.x = form->xLeftClip * mm + start.x * k;
    // World y grows upward from the bottom clip, the run's y downward from the top of the form. On
    // a form 297 mm high with a 5 mm bottom clip, a start 72 points up lands at 841.9 - (14.2 +
    // 72) = 755.7.
    run.y = form->cy * mm - (form->yBottomClip * mm + start.y * k);
    run.sizeX = cx * k;
    run.sizeY = cy * k;
    for (LONG i = 0; i < count; ++i) {
        auto byte = static_cast<unsigned char>(string[i]);
        size_t before = run.utf8.size();
        AppendUtf8(run.utf8, glyphs.unicode[byte]);
        run.glyphs.push_back(glyphs.glyph[byte]);
        // Offsets from the start of the run, in points.
        run.xs.push_back(x[size_t(i)] * k);
        // How many UTF-8 bytes this glyph stands for, which ties glyphs and text together when
        // characters take differing numbers of bytes.
        run.clusterBytes.push_back(int(run.utf8.size() - before));
    }
    dev.document->Show(run);
    // The record keeps the start and the height in world units, unlike the run.
    if (dev.record && !dev.pages.empty())
        dev.pages.back().runs.push_back({start.x, start.y, face->face, cy, run.utf8});
    return end;
}

}  // namespace os2::spl
