// The print options of the system, as stored: PrintSettings (776 bytes,
// IniData's print settings and the editor's "PrnData") and PrnFont (52
// bytes, the text and header fonts, "PrnData2" and "PrnData3"). Both are
// little-endian records read and written whole; texts end with a zero
// inside their field.
#pragma once
#include "os2/types.h"
#include <bit>
#include <cstddef>

static_assert(std::endian::native == std::endian::little, "the stored print records are little-endian");

#pragma pack(push, 1)
struct PrintSettings {
    double leftMargin;    // queue printing margins: inches with unitsInch, else millimetres
    double rightMargin;
    double topMargin;
    double bottomMargin;
    LONG unitsPrinter;    // margins follow the printer form
    LONG useFileName;     // the header is the printed file's name
    LONG lineNumbers;
    LONG timeStamp;       // a time stamp in the footer
    CHAR printer[256];    // description of the chosen queue
    CHAR header[128];
    CHAR footer[128];
    LONG startPage;
    LONG endPage;         // 9999: the end of the file
    LONG pageNumbers;
    LONG unitsMm;
    LONG unitsInch;
    LONG wrapLines;
    LONG rangeFile;
    LONG rangePages;
    LONG rangeLines;
    LONG rangeBlock;
    LONG startLine;       // 1-based
    LONG endLine;         // 99999: the end of the file
    LONG blockLines;      // editor fields from here to tabSize
    LONG lineCount;
    LONG fromEditor;
    LONG hexMode;
    LONG fixedFonts;      // the font list shows fixed-width faces only
    LONG fileSize;
    LONG tabSize;         // port printing
    LONG pageSize;        // port printing: lines per page
    CHAR port[5];         // "LPT1" ... "LPT3" for a port, else a queue's first characters
    CHAR printerInit[83]; // sent to a port before the first page
    LONG blockStartOffset;
    LONG blockEndOffset;
    LONG blockStartLine;
    LONG blockEndLine;
    LONG blockStartColumn;
    LONG blockEndColumn;
    LONG columnBlock;
    LONG portTopMargin;   // port printing, in lines and characters
    LONG portLeftMargin;
    LONG portRightMargin;
    LONG portBottomMargin;
    LONG printerFonts;    // the font list shows the printer's own fonts only
};

struct PrnFont {
    LONG lMatch;
    LONG bitmapFont;
    LONG reserved;
    LONG points;
    LONG decipoints;      // what is printed with
    CHAR faceName[32];
};
#pragma pack(pop)

static_assert(sizeof(PrintSettings) == 776);
static_assert(offsetof(PrintSettings, bottomMargin) == 24 && offsetof(PrintSettings, unitsPrinter) == 32);
static_assert(offsetof(PrintSettings, printer) == 48 && offsetof(PrintSettings, header) == 304);
static_assert(offsetof(PrintSettings, footer) == 432 && offsetof(PrintSettings, startPage) == 560);
static_assert(offsetof(PrintSettings, unitsMm) == 572 && offsetof(PrintSettings, rangeFile) == 584);
static_assert(offsetof(PrintSettings, startLine) == 600 && offsetof(PrintSettings, blockLines) == 608);
static_assert(offsetof(PrintSettings, fromEditor) == 616 && offsetof(PrintSettings, fileSize) == 628);
static_assert(offsetof(PrintSettings, tabSize) == 632 && offsetof(PrintSettings, pageSize) == 636);
static_assert(offsetof(PrintSettings, port) == 640 && offsetof(PrintSettings, printerInit) == 645);
static_assert(offsetof(PrintSettings, blockStartOffset) == 728 && offsetof(PrintSettings, columnBlock) == 752);
static_assert(offsetof(PrintSettings, portTopMargin) == 756 && offsetof(PrintSettings, printerFonts) == 772);
static_assert(sizeof(PrnFont) == 52);
static_assert(offsetof(PrnFont, points) == 12 && offsetof(PrnFont, decipoints) == 16 &&
              offsetof(PrnFont, faceName) == 20);

extern "C" {
// Brings the numbers into their ranges: range File when no other range is
// set, lines 1-99999 and pages 1-9999 for values of 0 or less, port margins
// outside 0-50 become 0, page size outside 1-150 becomes 60, tab size
// outside 0-16 becomes 8.
void APIENTRY ValidatePrintSettings(PrintSettings* settings);
}

namespace tarncore {

// A record from stored bytes (IniData, "PrnData"), made safe to use: every
// text ends inside its field, the numbers are in range, margins that are
// negative or not finite become 0 (the form's margins), and a port field
// that names no port LPT1-LPT3 is cleared.
PrintSettings LoadPrintSettings(const BYTE (&stored)[sizeof(PrintSettings)]);
void StorePrintSettings(const PrintSettings& settings, BYTE (&stored)[sizeof(PrintSettings)]);
// The same for a font record: the face name ends inside its field; sizes
// outside 1-7200 points become 10.
PrnFont LoadPrnFont(const BYTE (&stored)[sizeof(PrnFont)]);
void StorePrnFont(const PrnFont& font, BYTE (&stored)[sizeof(PrnFont)]);
// 1-3 when the port field names a parallel port ("LPT1" ...), else 0.
int PortOf(const PrintSettings& settings);

}  // namespace tarncore
