// Presentation-colour setters (SetFgndBkgdColor is an export).
#pragma once
#include "os2/pmwin.h"

// Sets one colour presentation parameter as RGB; nothing without a
// presentation space of the window.
void SetPresColor(HWND hwnd, ULONG idPresParam, ULONG rgb);
// Sets the highlight foreground and background colours as RGB.
void SetHiliteColor(HWND hwnd, ULONG rgbFore, ULONG rgbBack);
extern "C" BOOL APIENTRY SetFgndBkgdColor(HWND hwnd, ULONG rgbFore, ULONG rgbBack);
