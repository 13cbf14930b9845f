// The editor's cached list of the display's bitmap fonts, grouped by face:
// each family with its point sizes and their match numbers. The font
// selection, the code page table and the font page of the settings
// notebook search it.
//
// One list serves every thread: it is built and replaced under a lock, and
// each caller holds a reference to the list it walks, so a rebuild on one
// thread never frees a list that another thread is still reading.
#pragma once
#include <memory>
#include <vector>
#include "os2/pmgpi.h"

// One size of a family: the nominal point size (decipoints / 10, the
// fraction dropped) and the font's lMatch.
struct FontSizeEntry {
    LONG PointSize = 0;
    LONG Match = 0;
};

// One face of the display's bitmap fonts.
struct FontFamily {
    char FaceName[FACESIZE] = {};       // szFacename of the fonts, zero-terminated
    std::vector<FontSizeEntry> Sizes;   // in the order the system reports them, duplicates kept
    LONG FixedPitch = 0;                // the first font found for the face is fixed-pitch
};

struct FontFamilyList {
    std::vector<FontFamily> Families;   // one per distinct face name (case-sensitive)
};

// The cached list, built on first use and rebuilt when the system reports
// a change of its public fonts. Only raster fonts of the presentation
// space's device resolution are listed. Null when the fonts cannot be
// queried or the presentation space has no device.
std::shared_ptr<const FontFamilyList> GetBitmapFontList(HPS hps);

// Fills lMatch and szFacename of a font request from the list when the
// face (exact comparison) has the point size; otherwise leaves both empty,
// so that the system's default font is created. A null list leaves them
// empty too.
void FindFaceAndSize(const FontFamilyList* list, const char* face, LONG pointSize, FATTRS* fat);

// Forgets the cached list (tests; the next call builds it again).
void DropBitmapFontList();
