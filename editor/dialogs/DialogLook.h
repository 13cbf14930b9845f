// What every editor dialog looks like: TARNCORE's close button in its
// title bar, the file manager's dialog font, and the file manager's own
// colours for push buttons, entry fields, combo boxes and list boxes while
// its custom-colour switch is on.
#pragma once
#include <initializer_list>
#include "os2/pmwin.h"

// Adds TARNCORE's close button (command 21002) to a dialog frame; 0 when
// TARNCORE adds none (its setting is off, or it offers no close button).
HWND AddCloseButton(HWND dialog);
// Sets the file manager's dialog font on the window when it names one.
void ApplyDialogFont(HWND window);
// The file manager's dialog font ("8.Helv" form), empty when none is set.
const char* DialogFontName();

// Foreground `first` and background `second`, with the highlight colours
// the other way round. Nothing is set on a window without a presentation
// space.
void SetWindowColors(HWND hwnd, ULONG first, ULONG second);
// Highlight foreground `first` and background `second`.
void SetHiliteColors(HWND hwnd, ULONG first, ULONG second);
// True while the file manager's custom colours are on.
bool CustomColorsOn();
// Colours the dialog's items by id while the custom colours are on:
// entry fields, combo boxes and list boxes as fields, push buttons as buttons.
void ColorDialogItems(HWND dialog, std::initializer_list<ULONG> fields, std::initializer_list<ULONG> buttons);
