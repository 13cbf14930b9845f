/*
 * Converts settings between the form the pages show and the form the record keeps, and supplies
 * the value tables and limits the pages work with. The page initialisers read through these
 * functions, while SetDefaultExtension and StoreDelimiters write into the storage passed to them.
 * Fixed-size text is read and written within its array, so unterminated names or delimiters do not
 * run over. The sentence ends are the one piece of changeable state held here.
 */
#include "editor/dialogs/SettingsRules.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "editor/records/MainWindow.h"
#include "editor/records/TextView.h"

// Steps of 256 up to 4096, then doubling. The first and last entries are the limits in
// ClampMaxLineLen, so change them together.
const char* const kMaxLineLenTexts[kMaxLineLenEntries] = {"512",  "768",  "1024", "1280", "1536", "1792",
                                                          "2048", "2304", "2560", "2816", "3072", "3328",
                                                          "3584", "3840", "4096", "8192", "16384", "32768"};
const char* const kUndoSizeTexts[kUndoSizeEntries] = {"100", "200", "300", "400",  "500",  "600",  "700",
                                                      "800", "900", "1000", "2000", "3000", "4000", "5000"};
// 7 stands before 6, so a cell's column is not simply the colour plus one: colour 6 is in column
// 8. Go through this table in both directions.
const LONG kColorCellIndexes[kColorCells] = {0, 1, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

int ListEntryOf(const char* const* texts, int count, LONG value) {
    for (int i = 0; i < count; ++i)
        if (std::atol(texts[i]) == value) return i;
    return 0;
}

LONG ClampMaxLineLen(LONG value) { return std::clamp<LONG>(value, 512, 32768); }

LONG OpenModeFromChoice(bool optionsMessage, bool fileDialog, bool previousList, bool newFile, LONG current) {
    if (optionsMessage) return 80;
    if (fileDialog) return 40;
    if (previousList) return 20;
    if (newFile) return 10;
    return current;
}

LONG SetDefaultExtension(quillpad::IniSettings& ini, const std::string& text) {
    using quillpad::kExtensionNames;
    // The cut also protects the copy at the end, which takes the whole name without a check of its
    // own.
    const std::string name = text.substr(0, kExtensionTextMax);
    const int count = std::clamp<int>(ini.extensionCount, 0, kExtensionNames);
    for (int i = 0; i < count; ++i)
        if (std::strncmp(ini.extensionNames[i], name.c_str(), sizeof ini.extensionNames[i]) == 0)
            return ini.settings.DefExtension = i;
    // Tested after the search, so an empty name that is listed can still become the default.
    if (name.empty()) return ini.settings.DefExtension;
    int at = count;
    if (count >= kExtensionNames) {
        // Full: the second name goes, the others move down one place.
        for (int i = 2; i < kExtensionNames; ++i)
            std::memcpy(ini.extensionNames[i - 1], ini.extensionNames[i], sizeof ini.extensionNames[i]);
        at = kExtensionNames - 1;
    } else {
        // Counts on from the bounded value, so a damaged count is put right here.
        ini.extensionCount = uint16_t(count + 1);
    }
    std::memset(ini.extensionNames[at], 0, sizeof ini.extensionNames[at]);
    std::memcpy(ini.extensionNames[at], name.data(), name.size());
    return ini.settings.DefExtension = at;
}

std::string DelimitersShown(const char (&separators)[40]) {
    std::string s(separators, strnlen(separators, sizeof separators));
    // Takes off four characters at most, as many as StoreDelimiters adds, so control characters
    // the user put before them survive.
    for (int n = 0; n < 4 && !s.empty() && (s.back() == '\t' || s.back() == '\r' || s.back() == '\n'); ++n) s.pop_back();
    return s;
}

void StoreDelimiters(const std::string& text, char (&separators)[40]) {
    static constexpr char kEnd[] = "\t\t\r\n";
    // Leaves 40 - 1 - 4 = 35 characters for the text. With the four endings that fills 39 bytes,
    // and the last stays zero from the memset.
    const size_t keep = std::min(text.size(), sizeof separators - 1 - (sizeof kEnd - 1));
    std::memset(separators, 0, sizeof separators);
    std::memcpy(separators, text.data(), keep);
    std::memcpy(separators + keep, kEnd, sizeof kEnd - 1);
}

std::string& SentenceEnds() {
    static std::string ends = ",.:;!?";
    return ends;
}

FixedSizeLimits FixedWindowLimits(const MainWindow* main, const TextView* view, LONG recordCellHeight) {
    FixedSizeLimits limits;
    if (!main || !view) return limits;
    // A cell width of 0 keeps the default and avoids dividing by zero. With a screen of 1024,
    // borders of 4, a scroll bar of 16 and cells of 8: (1024 - 8 - 16) / 8 = 125 columns.
    if (view->CellCx > 0)
        limits.columns = (main->cxScreen - 2 * main->cxSizeBorder - main->cxVScroll) / view->CellCx;
    if (view->CellCy > 0)
        limits.lines = (main->cyScreen - 2 * main->cySizeBorder - main->cyHScroll - main->MenuHeight -
                        main->cyTitleBar - (recordCellHeight + 14)) /
                       view->CellCy;
    // A large font on a small screen could give less than 2, which would put the upper limit below
    // the spin buttons' lower one.
    limits.columns = std::max<LONG>(limits.columns, 2);
    limits.lines = std::max<LONG>(limits.lines, 2);
    return limits;
}

USHORT ColorIndexToCell(const LONG (&cells)[kColorCells], USHORT* row, LONG color) {
    if (row) *row = 1;
    for (USHORT col = 1; col <= kColorCells; ++col)
        if ((cells[col - 1] & 0xFF) == (color & 0xFF)) return col;
    return kColorCells + 1;
}

const char* SampleText(int kind) {
    switch (kind) {
    case 0: return "A sample of normal text.";
    case 1: return "A sample of block marked text.";
    case 2: return "A sample of search and replace text.";
    default: return nullptr;
    }
}
