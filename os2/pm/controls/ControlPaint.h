// Small drawing helpers shared by the standard controls.
#pragma once
#include "os2/pmgpi.h"
#include "os2/pmwin.h"

namespace os2::pm {

// The colour a control uses for a part: its presentation parameter (own
// or inherited), else the system colour. Returns 0xRRGGBB.
LONG ControlColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysclr);
// Puts a presentation space into RGB colour mode.
void UseRgb(HPS hps);
void FillRgb(HPS hps, const RECTL& r, LONG rgb);
// A raised (or sunken) 3D edge of width 1 inside r.
void Draw3DEdge(HPS hps, const RECTL& r, bool raised);
// Text in a rectangle with DT_ flags, in RGB colours (back < 0: none).
void DrawTextRgb(HPS hps, const char* text, const RECTL& r, LONG fore, LONG back, ULONG dt);
// The picture of a system icon pointer (SPTR_ICONINFORMATION, _ICONQUESTION,
// _ICONERROR, _ICONWARNING, _APPICON) filling r; other ids draw nothing.
void DrawSystemIcon(HPS hps, const RECTL& r, LONG sptr);
// A radio button's round mark in the square box: a sunken ring around the
// entry-field colour, and a dot of `dot` (0xRRGGBB) when it is chosen (dot < 0: not).
void DrawRadioMark(HPS hps, const RECTL& box, LONG dot);
// A small filled triangle centred in box pointing up (0), down (1), left (2) or right (3).
void DrawArrow(HPS hps, const RECTL& box, int direction, LONG rgb);

}  // namespace os2::pm
