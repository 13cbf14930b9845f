// Drawing a string with the PS's current font, shared by the Gpi character
// calls and WinDrawText.
#pragma once
#include "os2/gpi/PresentationSpace.h"
#include <vector>

namespace os2::gpi {

struct GlyphSet;

// Start of each character relative to the first, and the end after the
// last (count + 1 values); increments replace the font's widths.
std::vector<LONG> CharOffsets(const GlyphSet* glyphs, LONG count, PCCH string, const LONG* increments);

// Draws a string with its baseline starting at `start` and returns the pen
// position after it. `opaque` is filled with the background colour first;
// `clipTo` limits all drawing to a rectangle; extra takes CHS_UNDERSCORE
// and CHS_STRIKEOUT.
POINTL DrawString(PresentationSpace& ps, POINTL start, LONG count, PCCH string, const LONG* increments,
                  const RECTL* opaque, const RECTL* clipTo, ULONG extra);

}  // namespace os2::gpi
