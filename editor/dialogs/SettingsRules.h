// The rules of the settings notebook that need no window: how the pages'
// values become fields of the settings record, the default extension
// list, the word delimiters as the page shows and stores them, the limits
// of the fixed window size, and the colour cells of the font page.
#pragma once
#include <string>
#include "editor/startup/IniRecords.h"
#include "os2/types.h"

struct MainWindow;
struct TextView;

// The texts of the two list spin buttons of the controls page.
constexpr int kMaxLineLenEntries = 18;
extern const char* const kMaxLineLenTexts[kMaxLineLenEntries];
constexpr int kUndoSizeEntries = 14;
extern const char* const kUndoSizeTexts[kUndoSizeEntries];
// The entry of a list equal to the value, 0 (the first) when none is.
int ListEntryOf(const char* const* texts, int count, LONG value);

// The longest line the editor takes: 512 to 32768.
LONG ClampMaxLineLen(LONG value);
// The open mode by the first checked of "Options message" (80), "File
// dialog" (40), "Previous list" (20) and "New file" (10); `current` when
// none is checked.
LONG OpenModeFromChoice(bool optionsMessage, bool fileDialog, bool previousList, bool newFile, LONG current);

// The longest default extension the page takes.
constexpr int kExtensionTextMax = 18;
// Makes `text` (cut to 18 characters) the default extension: its index
// when it is listed, else it is added at the end (a full list drops its
// second name and moves the others down). An empty text not listed keeps
// the default as it is. Returns DefExtension.
LONG SetDefaultExtension(quillpad::IniSettings& ini, const std::string& text);

// The word delimiters as the page shows them: without the control
// characters (TAB, CR, LF) that end them; a short or unterminated record
// is read only within its 40 bytes.
std::string DelimitersShown(const char (&separators)[40]);
// The page's text followed by TAB, TAB, CR and LF, zero-filled; a longer
// text is cut so that the four and the terminator fit.
void StoreDelimiters(const std::string& text, char (&separators)[40]);

// The sentence ends of word wrap (the characters after which a blank is
// required); kept in memory only, 40 characters at most.
std::string& SentenceEnds();

// The most columns and lines of a fixed-size main window: from the screen
// and the main window's metrics divided by the view's cell size; 77 and 26
// without a view or before the view's font is measured. Never below 2.
struct FixedSizeLimits {
    LONG columns = 77;
    LONG lines = 26;
};
FixedSizeLimits FixedWindowLimits(const MainWindow* main, const TextView* view, LONG recordCellHeight);

// The font page's colour cells, columns 1 to 16: the colour index each shows.
constexpr int kColorCells = 16;
extern const LONG kColorCellIndexes[kColorCells];
// The column (1-16) of the cell whose colour index is the value's low
// byte, 17 when none is; `row` becomes 1.
USHORT ColorIndexToCell(const LONG (&cells)[kColorCells], USHORT* row, LONG color);

// The sample text of a colour kind (0 normal, 1 selected, 2 highlight);
// null for the margins, which keep the text shown before.
const char* SampleText(int kind);
