// The editor's fonts: logical fonts by face and point size from the
// display's bitmap fonts, the edit view's font in the view's code page,
// selecting it into a presentation space with a fixed fallback face, and
// measuring the character cell that layout, cursor and painting compute
// with. Safe from any thread: painting runs on worker threads too.
#pragma once
#include "os2/pmgpi.h"
#include "editor/records/TextView.h"

// The fallback of the editor font.
constexpr char kFallbackFontName[] = "System VIO";
constexpr LONG kFallbackFontSize = 11;
// Attempts of CreateBitmapFont before it gives up.
constexpr int kFontAttempts = 6;

// A logical font by face and point size (lMatch from the font list when
// the face has that size, else the system default font); code page 0 is
// the process code page. One attempt. Returns GpiCreateLogFont's result:
// 0 error, 1 default font, 2 match.
LONG CreateNamedFont(HPS hps, LONG lcid, const char* face, LONG pointSize, USHORT selection, ULONG codePage);

// The view's font. Decides the view's code page first and stores it in
// view->CodePage: the caller's, replaced by the file's (EACodePage) unless
// forced, the process code page when that leaves 0 or names a code page
// the display cannot show. Tries up to 6 times; after the last failure an
// error-log entry. Returns 0 error, 1 default font, 2 match.
LONG CreateBitmapFont(TextView* view, HPS hps, LONG lcid, const char* face, LONG pointSize, USHORT selection,
                      ULONG codePage, LONG forced);

// Creates and selects the editor font (local id 1) in the presentation
// space and fills the view's CellCy, Descender and CellCx; sets both mixes
// to overpaint. An error result falls back to "System VIO" 11, written
// into the settings; when that does not match either, a "Font error" box.
// False for a null presentation space, a failed fallback, or when the font
// cannot be selected.
BOOL SelectEditorFont(TextView* view, HPS hps);

// Measures the editor font on a memory device context (no window needed);
// the result is also left in view->FontOk.
BOOL MeasureFont(TextView* view);

// Test hook: the call that creates a logical font (GpiCreateLogFont when
// null), so a test can make attempts fail.
using LogFontCreator = LONG (*)(HPS, PSTR8, LONG, PFATTRS);
void SetLogFontCreator(LogFontCreator creator);
