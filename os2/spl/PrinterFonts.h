// The fonts of a printer presentation space: the system's scalable fonts
// (one face per fontconfig family, positive lMatch from 1) and the
// printer's own fonts named by its description (negative lMatch from -1),
// each drawn with the font file fontconfig finds for it. Sizes follow the
// character box; metrics and advances come from the font's design units
// through FreeType, so that what is measured is what the PDF shows.
#pragma once
#include "os2/pmgpi.h"
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace os2::spl {

struct Destination;

// A face's glyphs for the 256 bytes of one code page.
struct FaceGlyphs {
    std::array<unsigned, 256> glyph{};     // glyph index, 0 when the font has none
    std::array<int, 256> advance{};        // design units
    std::array<char32_t, 256> unicode{};   // the character the byte stands for
};

struct PrinterFace {
    std::string face;      // the name GpiQueryFonts lists
    std::string family;    // the family of the font file
    std::string file;      // the font file (face index 0)
    LONG match = 0;
    bool device = false;   // one of the printer's own fonts
    bool fixed = false;
    bool bold = false, italic = false;
    // Design metrics.
    int unitsPerEm = 1000;
    int ascender = 800, descender = 200, lineGap = 0;
    int averageWidth = 500, maxAdvance = 1000, xHeight = 500;

    // The glyphs of a code page (built on first use).
    const FaceGlyphs& Glyphs(ULONG codePage) const;

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::pair<ULONG, std::unique_ptr<FaceGlyphs>>> glyphs_;
};

using FaceList = std::vector<std::shared_ptr<const PrinterFace>>;

// The system's scalable faces, built once per process.
const FaceList& EngineFaces();
// The printer's own faces of a destination.
FaceList DeviceFaces(const Destination& destination);
// A face for a name no list has: the file fontconfig chooses for it, or null
// when the system has no fonts at all.
std::shared_ptr<const PrinterFace> SubstituteFace(const std::string& name);

// The metrics of a face at a character box (cx, cy in world units; cy the
// em height) in a PS of unitsPerInch world units per inch.
FONTMETRICS FaceMetrics(const PrinterFace& face, double cx, double cy, double unitsPerInch, ULONG codePage);

}  // namespace os2::spl
