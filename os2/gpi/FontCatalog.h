// The display's fonts: the faces the modules ask for by name, mapped to
// real fonts of the system. Each face comes in a fixed list of sizes, and
// each size is a font of its own with its own lMatch, as the platform's
// bitmap fonts were.
//
//   face                  drawn with                         sizes (points : cell height in pixels)
//   "System VIO"          Terminus bitmap strikes            8:12 10:14 11:16 12:18 14:20 16:22 18:24 20:28 24:32
//   "System Monospaced"   Terminus bitmap strikes            as "System VIO"
//   "Courier"             Terminus bitmap strikes            as "System VIO"
//   "System Proportional" DejaVu Sans                        8 9 10 12 14 18 24 at 96 dpi
//   "Helv", "WarpSans"    DejaVu Sans                        as "System Proportional"
//   "Tms Rmn"             DejaVu Serif                       as "System Proportional"
//
// Terminus (fonts-terminus-otb) is a clean bitmap font with the full PC
// character set; when it is missing, the monospaced faces are drawn with
// DejaVu Sans Mono at the same cell heights. Bold asks (FATTR_SEL_BOLD)
// use each family's bold font.
#pragma once
#include "os2/pmgpi.h"
#include <string>
#include <vector>

namespace os2::gpi {

struct FontEntry {
    std::string face;
    LONG match = 0;          // lMatch, from 1 in the order of the table
    int points = 0;          // nominal point size
    int pixels = 0;          // the height the font is set to
    bool fixed = false;
    std::string file;        // regular
    std::string boldFile;    // bold, or the regular file
    FONTMETRICS metrics{};
};

// All fonts, built on first use; never changes afterwards.
const std::vector<FontEntry>& FontCatalog();
const FontEntry* FindFontByMatch(LONG match);
// The font of a face (compared without regard to case when no face matches
// exactly) closest to the wanted cell height (0: the face's default size).
const FontEntry* FindFontByFace(const char* face, LONG maxBaselineExt, LONG aveCharWidth);
// "System Proportional" 10: what a PS draws with before it selects a font.
const FontEntry* DefaultFont();

}  // namespace os2::gpi
