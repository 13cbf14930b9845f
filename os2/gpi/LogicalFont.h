// A logical font of a PS (GpiCreateLogFont): which font of the catalog it
// came to, its style and code page, and the glyphs a PS last drew with.
#pragma once
#include "os2/gpi/FontCatalog.h"
#include "os2/gpi/GlyphCache.h"
#include <memory>

namespace os2::spl {
struct PrinterFace;
}

namespace os2::gpi {

struct PresentationSpace;

struct LogicalFont {
    const FontEntry* font = nullptr;  // null only when the system has no fonts at all
    FATTRS attrs{};
    bool bold = false;
    bool underscore = false;
    bool strikeout = false;
    ULONG codePage = 0;               // 0: the PS's code page
    std::shared_ptr<const spl::PrinterFace> printerFace;  // the font of a printer PS
    STR8 name = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};  // the logical font name it was created with
};

// The logical font the PS draws with (its char set, or the default font).
const LogicalFont& CurrentLogicalFont(PresentationSpace& ps);
// The code page the PS's text is drawn in.
ULONG TextCodePage(PresentationSpace& ps);
// The glyphs of the current font in the current code page (cached in the PS).
std::shared_ptr<const GlyphSet> CurrentGlyphs(PresentationSpace& ps);

}  // namespace os2::gpi
