// The print dialog's font lists: the faces of the selected printer in a
// drop-down list (each face once, sorted, its lMatch as the item handle)
// and the sizes of the selected face, and the chosen face and size stored
// into a PrnFont. The table of the printer's fonts lives from one
// GetPrnFonts to the next; the size list and the store read it.
#pragma once
#include "tarncore/PrintSettings.h"
#include "os2/pmgpi.h"
#include "os2/pmwin.h"
#include <vector>

namespace tarncore::print {

struct PrnFontTable {
    std::vector<FONTMETRICS> fonts;  // the printer's fonts in the order the system lists them
    LONG fontCount = 0;              // -1 or 0 when none could be had
    LONG listedFontCount = 0;        // faces put into the list
    bool fontListed = false;
    bool fontSelected = false;
    // The first font of a match number, or null.
    const FONTMETRICS* Find(LONG match) const;
};

// The outline sizes offered for a scalable face, in points; item 6 (10
// points) is the default.
inline constexpr LONG kOutlineSizes[15] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24};

// Fills the face list from the printer's fonts: only the printer's own
// (negative lMatch) with printerOnly, only fixed-pitch with fixedOnly.
// Selects the face of `current`, else the table's first font (whose face
// `current` then takes). Returns the font count (1 when only the
// presentation space's current font could be listed; 0 or -1 when none).
LONG GetPrnFonts(HPS printer, HWND fontList, BOOL fixedOnly, BOOL printerOnly, PrnFont* current, PrnFontTable& table);
// Fills the size list for the selected face and selects the stored size
// (matched on decipoints, so that 8.5 points is found), else 10 points;
// stores the chosen size into `current`. The selection's result, or -1
// without a selected face.
LONG GetPrnSizes(HWND fontList, HWND sizeList, PrnFont* current, const PrnFontTable& table);
// Stores the chosen face and size; TRUE when the record holds a face and a
// size.
BOOL StorePrnFontSelection(HWND fontList, HWND sizeList, PrnFont* target, const PrnFontTable& table);
// The lMatch of the first outline font (1000 x 1000 device resolution) of
// a face, 0 when there is none.
LONG SelectScalableFont(HPS hps, const char* face);

}  // namespace tarncore::print
