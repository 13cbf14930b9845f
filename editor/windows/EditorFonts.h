// The editor's fonts: the cached list of the display's bitmap fonts,
// logical fonts by face and size in a code page, the editor font selected
// into a presentation space with its fixed fallback, and the measuring of
// the character cell that layout, cursor placement and painting use.
#pragma once
#include "os2/pmgpi.h"
#include "records/TextView.h"

// One size of a face: the point size and the system's match number.
struct FontSizeEntry {
    LONG PointSize;
    LONG Match;
};

// One face of the display's bitmap fonts.
struct FontFamily {
    char FaceName[32];
    LONG SizeCount;
    FontSizeEntry* Sizes;
    LONG FixedPitch;
};

// The cached list: a count and the families.
struct FontFamilyList {
    LONG Count;
    FontFamily* Families;
};

// The cached list, rebuilt when the public fonts changed; null without one.
FontFamilyList* GetBitmapFontList(HPS hps);
// A logical font by face and size (code page 0: the process code page);
// the result of GpiCreateLogFont (0 error, 1 default font, 2 match).
LONG CreateNamedFont(HPS hps, LONG lcid, const char* face, LONG points, ULONG selection, ULONG codePage);
// The view's font; decides and stores the view's code page first. Up to 6 tries.
LONG CreateBitmapFont(TextView* view, HPS hps, LONG lcid, const char* face, LONG points, ULONG selection,
                      ULONG codePage, BOOL forced);
// Creates and selects the editor font with its fallback and fills the cell
// metrics. FALSE for a null presentation space or failed selection.
BOOL SelectEditorFont(TextView* view, HPS hps);
// Measures the editor font without a window; the result is also FontOk.
BOOL MeasureFont(TextView* view);
