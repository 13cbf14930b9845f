// The settings that the editor's fonts and painter read: the settings
// record (font face and size, the visible marks, the right-margin and ruler
// switches, the left margin), the eight text colours, the process code page
// and the error log. The start-up installs the editor's own records once it
// has read "QUILLPAD.INI"; until then a record of defaults stands in.
//
// The layout values that the engine computes cursor columns with
// (TabSize, MaxLineLen, LeftMargin) are read from the engine's settings, so
// that rows and cursor always agree.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include "editor/startup/SettingsRecord.h"
#include "os2/types.h"

// The "Colors" record: four pairs, foreground first. The values are
// indexes of the default colour table; only their low byte goes into the
// colour bytes of a row.
enum TextColor : int {
    kNormalFore, kNormalBack,          // normal text
    kBlockFore, kBlockBack,            // the block (selected text)
    kHighlightFore, kHighlightBack,    // marked lines, found text, cursor mark
    kMarginFore, kMarginBack,          // the area right of the wrap column
    kTextColorCount
};
constexpr int32_t kDefaultTextColors[kTextColorCount] = {7, 0xFF0000, 0, 13, 0, 1, 0, 15};

struct PaintEnvironment {
    quillpad::SettingsRecord* settings = nullptr;  // null: the defaults
    int32_t* colors = nullptr;                     // the 8 "Colors" values; null: the defaults
    ULONG processCodePage = 0;                     // 0: asked with DosQueryCp
    // Appends an entry to the editor's error log; null: the entries go nowhere.
    void (*writeErrorLog)(const std::string& text) = nullptr;
};

// Installs the editor's records (call before the first window is made).
void InstallPaintEnvironment(const PaintEnvironment& env);

// The settings record in use; never null.
quillpad::SettingsRecord& PaintSettings();
// The eight text colours in use.
const int32_t* TextColors();
// The code page of last resort: the process code page.
ULONG ProcessCodePage();
// An entry for the editor's error log.
void WritePaintErrorLog(const std::string& text);

// Guards FontName and FontSize of the settings record: the font fallback
// rewrites them while painters on other threads read them.
std::mutex& FontSettingsLock();
