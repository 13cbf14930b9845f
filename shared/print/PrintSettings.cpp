/*
 * Turns stored print settings and printer fonts into usable structures and back. Loading copies
 * the raw bytes, ends the text fields and forces numbers into range, with ValidatePrintSettings as
 * the last step; storing copies the bytes back unaltered. PortOf decides from the port text
 * whether a job goes to a parallel port.
 */
#include "tarncore/PrintSettings.h"
#include <cmath>
#include <initializer_list>
#include <cstring>

extern "C" void APIENTRY ValidatePrintSettings(PrintSettings* s) {
    if (!s) return;
    if (!s->rangePages && !s->rangeLines && !s->rangeBlock) s->rangeFile = 1;
    if (s->startLine <= 0) s->startLine = 1;
    if (s->endLine <= 0) s->endLine = 99999;
    if (s->startPage <= 0) s->startPage = 1;
    if (s->endPage <= 0) s->endPage = 9999;
    // A margin outside 0 to 50 becomes 0, not the nearest limit: 51 gives 0.
    for (LONG* margin : {&s->portTopMargin, &s->portLeftMargin, &s->portRightMargin, &s->portBottomMargin})
        if (*margin < 0 || *margin > 50) *margin = 0;
    if (s->pageSize <= 0 || s->pageSize > 150) s->pageSize = 60;
    if (s->tabSize < 0 || s->tabSize > 16) s->tabSize = 8;
}

namespace tarncore {

namespace {
template <size_t N> void Terminate(CHAR (&text)[N]) { text[N - 1] = 0; }
}  // namespace

// Setting bit 0x20 folds the case, so "lpt2" and "LPT2" both give 2. "LPT2:" gives 0, because the
// fifth character must be the terminator.
int PortOf(const PrintSettings& s) {
    if ((s.port[0] | 0x20) != 'l' || (s.port[1] | 0x20) != 'p' || (s.port[2] | 0x20) != 't') return 0;
    if (s.port[3] < '1' || s.port[3] > '3' || s.port[4] != 0) return 0;
    return s.port[3] - '0';
}

PrintSettings LoadPrintSettings(const BYTE (&stored)[sizeof(PrintSettings)]) {
    PrintSettings s;
    std::memcpy(&s, stored, sizeof s);
    Terminate(s.printer);
    Terminate(s.header);
    Terminate(s.footer);
    Terminate(s.port);
    Terminate(s.printerInit);
    // The finite test is needed: a NaN is neither below 0 nor above 1000 and would pass the range
    // test.
    for (double* margin : {&s.leftMargin, &s.rightMargin, &s.topMargin, &s.bottomMargin})
        if (!std::isfinite(*margin) || *margin < 0 || *margin > 1000) *margin = 0;
    // Only a parallel port is kept as a port; a queue's first characters
    // are never taken for one.
    if (!PortOf(s) && (s.port[0] | 0x20) == 'l' && (s.port[1] | 0x20) == 'p' && (s.port[2] | 0x20) == 't')
        std::memset(s.port, 0, sizeof s.port);
    for (LONG* column : {&s.blockStartColumn, &s.blockEndColumn})
        if (*column < 0) *column = 0;
    ValidatePrintSettings(&s);
    return s;
}

void StorePrintSettings(const PrintSettings& s, BYTE (&stored)[sizeof(PrintSettings)]) {
    std::memcpy(stored, &s, sizeof s);
}

PrnFont LoadPrnFont(const BYTE (&stored)[sizeof(PrnFont)]) {
    PrnFont f;
    std::memcpy(&f, stored, sizeof f);
    Terminate(f.faceName);
    // Decipoints come first because points may be derived from them: two bad values end as 100 and
    // 10.
    if (f.decipoints < 10 || f.decipoints > 72000) f.decipoints = 100;
    if (f.points < 1 || f.points > 7200) f.points = f.decipoints / 10;
    f.bitmapFont = f.bitmapFont ? 1 : 0;
    return f;
}

void StorePrnFont(const PrnFont& f, BYTE (&stored)[sizeof(PrnFont)]) { std::memcpy(stored, &f, sizeof f); }

}  // namespace tarncore
