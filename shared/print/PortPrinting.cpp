/*
 * Turns a file's bytes into fixed-length text pages for a printer port. PrintPortFile works out
 * lines per page and the page count, skips to the start of the range and then writes page after
 * page: header, top margin, body lines, bottom margin, page number and footer. Body lines come
 * from PrintPortLine, which takes a file offset and returns the next one, or -1 after a write
 * error; header, footer and initialisation text go through WritePortMacroLine. All output collects
 * in a PortStream, whose failure state sticks, so an error may show up later than the text that
 * caused it.
 */
#include "shared/print/PortPrinting.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarncore::print {

// Each "\n" goes out as carriage return plus line feed, so "a\nb" becomes four bytes; callers must
// not add "\r" themselves. The size is tested after the whole text, so the buffer can grow past
// 16384 before it is sent.
void PortStream::Put(std::string_view text) {
    for (char c : text) {
        if (c == '\n') buffer_ += '\r';
        buffer_ += c;
    }
    if (buffer_.size() >= 16384) Flush();
}

// After one failed write nothing more reaches the sink: later text is dropped and each call
// returns false. An empty buffer causes no write.
bool PortStream::Flush() {
    if (!buffer_.empty() && !failed_) failed_ = !sink_.Write(buffer_);
    buffer_.clear();
    return !failed_;
}

// False means the file could not be opened or a read failed; in the second case `bytes` still
// holds what was read before. An empty file gives true and no bytes.
bool ReadPrintFile(const std::string& path, std::vector<unsigned char>* bytes) {
    bytes->clear();
    HFILE h = 0;
    ULONG action = 0;
    // Opens existing files only and keeps writers out while the file is read, so the bytes belong
    // to one state of it.
    if (DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR)
        return false;
    unsigned char buffer[65536];
    ULONG got = 0;
    APIRET rc;
    while ((rc = DosRead(h, buffer, sizeof buffer, &got)) == NO_ERROR && got > 0) bytes->insert(bytes->end(), buffer, buffer + got);
    DosClose(h);
    return rc == NO_ERROR;
}

// Day and month names are cut from packed strings, three characters each: tm_wday 2 starts at
// offset 6 and gives "Tue". The clamps keep the offset inside the strings.
std::string PortTimeStamp(const std::tm& t) {
    static const char days[] = "SunMonTueWedThuFriSat", months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    char text[40];
    std::snprintf(text, sizeof text, "%.3s %.3s %02d, %04d - %02d:%02d:%02d", days + 3 * std::clamp(t.tm_wday, 0, 6),
                  months + 3 * std::clamp(t.tm_mon, 0, 11), t.tm_mday % 100, (t.tm_year + 1900) % 10000, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return text;
}

// Joins stamp and footer with " - ", or returns whichever is in use. The result is empty exactly
// when PortLinesPerPage reserves no footer line, and the two must stay in step. Macros in the
// footer are still unexpanded.
std::string PortFooterLine(const PrintSettings& s, const std::tm& when) {
    std::string footer(s.footer, strnlen(s.footer, sizeof s.footer));
    if (footer.size() > 127) footer.resize(127);
    if (!s.timeStamp) return footer;
    std::string line = PortTimeStamp(when);
    if (!footer.empty()) line += " - " + footer;
    return line;
}

// Expands the "&" macros and ends the text with a line feed. Setting bit 0x20 makes the letters
// case-insensitive, so "&P" equals "&p". "&&" is no escape: the second "&" counts as an unknown
// macro and both vanish.
void WritePortMacroLine(PortStream& out, const PrintSettings& s, std::string_view text, LONG page) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            line += text[i];
            continue;
        }
        if (++i >= text.size()) break;  // a last "&" is dropped
        switch (text[i] | 0x20) {
            case 'e': line += '\x1B'; break;
            case 'f': line += '\f'; break;
            case 'l': line += '\n'; break;
            case 'p': {
                std::string number = std::to_string(page);
                // Centres the number around column 40, less the left margin: page 12 with margin 8
                // gives 40 - 8 - 1 = 31, so the line is padded to 31 characters first. Text
                // already longer than that gets the number directly behind it.
                LONG column = 40 - s.portLeftMargin - LONG(number.size()) / 2;
                while (LONG(line.size()) < column) line += ' ';
                line += number;
                break;
            }
            case 'n': break;  // recognised; it stands for nothing on a port
            default: break;   // an unknown macro goes with its "&"
        }
    }
    line += '\n';
    out.Put(line);
}

namespace {

// Longest body line in characters after tab expansion; the rest of a longer line is read but
// dropped, not wrapped.
constexpr size_t kMaxLine = 1023;

char Hex(int v) { return "0123456789abcdef"[v & 15]; }

// Writes 16 bytes as hex pairs and then as characters. Places past the limit are filled with
// blanks so the character column stays aligned. The returned offset may lie past the limit, which
// callers must test for.
LONG PrintHexRow(const PrintSettings& s, const PortFile& in, PortStream& out, LONG position, LONG limit) {
    std::string row(size_t(std::max<LONG>(0, s.portLeftMargin)), ' ');
    for (LONG i = 0; i < 16; ++i) {
        int b = position + i < limit ? in.At(position + i) : -1;
        if (b >= 0) {
            row += Hex(b >> 4);
            row += Hex(b);
        } else {
            row += "  ";
        }
        row += ' ';
    }
    row += "   ";
    for (LONG i = 0; i < 16; ++i) {
        int b = position + i < limit ? in.At(position + i) : -1;
        // Control bytes become blanks here, so the printer does not act on them.
        if (b >= 0) row += b < 0x20 ? ' ' : char(b);
    }
    row += '\n';
    out.Put(row);
    return out.Failed() ? -1 : position + 16;
}

}  // namespace

LONG PrintPortLine(const PrintSettings& s, const PortFile& in, PortStream& out, LONG position, LONG limit) {
    bool blockFirstLine = false;
    if (s.rangeBlock) {
        // Compared before anything moves, since only the line that starts at the block's own
        // offset is cut at the start column.
        blockFirstLine = position == s.blockStartOffset;
        limit = s.blockEndOffset;
    }
    limit = std::min(limit, in.Size());
    if (s.hexMode) {
        if (s.rangeLines) limit = std::min(limit, s.endLine * 16);
        return PrintHexRow(s, in, out, position, limit);
    }
    // Goes back to the start of the line when the offset lies inside it, because tab stops and
    // block columns count from there. The text before the block is cut off again further down.
    LONG begin = position;
    if (begin > 0 && in.At(begin - 1) != '\n') {
        while (begin > 0 && in.At(begin - 1) != '\n') --begin;
    }
    std::string line;
    LONG at = begin;
    while (at < limit) {
        int b = in.At(at++);
        if (b == '\n') break;
        if (b == '\r') continue;
        if (b == '\t') {
            // A tab gives at least one blank, then fills to the next stop: with tab size 8 and 5
            // characters so far it adds 3, with 8 so far it adds 8.
            std::string spaces = " ";
            if (s.tabSize > 0)
                while ((line.size() + spaces.size()) % size_t(s.tabSize) != 0) spaces += ' ';
            for (char c : spaces)
                if (line.size() < kMaxLine) line += c;
            continue;
        }
        if (line.size() < kMaxLine) line += char(b);
    }
    if (s.portRightMargin > 0) line.resize(line.size() > size_t(s.portRightMargin) ? line.size() - size_t(s.portRightMargin) : 0);
    std::string text(size_t(std::max<LONG>(0, s.portLeftMargin)), ' ');
    size_t start = 0;
    // Columns count from 1 and the end column is exclusive: 5 to 9 prints characters 5 to 8. A
    // column block is cut on each line, another block only on its first.
    if (s.rangeBlock && (blockFirstLine || s.columnBlock)) start = size_t(std::max<LONG>(0, s.blockStartColumn - 1));
    if (s.rangeBlock && s.columnBlock && s.blockEndColumn > 0 && line.size() > size_t(s.blockEndColumn - 1))
        line.resize(size_t(s.blockEndColumn - 1));
    // A line shorter than the start column prints as the margin alone; without this test append
    // would throw.
    if (start <= line.size()) text.append(line, start);
    text += '\n';
    out.Put(text);
    return out.Failed() ? -1 : at;
}

// Counts line feeds only. A last line without one is not included, so PrintPortFile adds 1 for it.
LONG CountFileLines(const PortFile& in, LONG size) {
    size = std::min(size, in.Size());
    return LONG(std::count(in.bytes.begin(), in.bytes.begin() + std::max<LONG>(0, size), '\n'));
}

// What remains for body lines: page size 66 with margins 3 and 3 leaves 60; page numbers take 2,
// footer and header 1 each, giving 56. The minimum of 1 keeps the divisions in PrintPortFile valid
// and its loops advancing.
LONG PortLinesPerPage(const PrintSettings& s) {
    LONG h = s.pageSize - s.portTopMargin - s.portBottomMargin;
    if (s.pageNumbers) h -= 2;
    if (s.timeStamp || s.footer[0]) h -= 1;
    if (s.useFileName || s.header[0]) h -= 1;
    return std::max<LONG>(1, h);
}

namespace {

// The offset behind the line at `position` (a hex row: 16 bytes).
LONG SkipLine(const PrintSettings& s, const PortFile& in, LONG position, LONG limit) {
    if (s.hexMode) return std::min(position + 16, limit);
    while (position < limit)
        if (in.At(position++) == '\n') break;
    return position;
}

}  // namespace

PortFileResult PrintPortFile(PrintSettings s, const std::string& path, const PortFile& file, bool onlyFile,
                             PortStream& out, const std::tm& when, const std::atomic<bool>& stop,
                             const PortProgress& progress) {
    // The settings came by value, so this correction stays local to the job.
    ValidatePrintSettings(&s);
    PortFileResult result;
    const LONG h = PortLinesPerPage(s);
    LONG page = 1, line = 1;
    const LONG size = file.Size();
    const std::string footerLine = PortFooterLine(s, when);
    std::string header = s.useFileName ? path.substr(0, 127) : std::string(s.header, strnlen(s.header, sizeof s.header));
    LONG limit = s.rangeBlock ? std::clamp<LONG>(s.blockEndOffset, 0, size) : size;
    // The editor's line count is used only when this is the single file and the count is not 0;
    // otherwise the bytes are counted. "a\nb" has one line feed and an unfinished line, so 2.
    LONG lineTotal = s.hexMode ? size / 16 + 1
                     : onlyFile && s.fromEditor && s.lineCount ? s.lineCount
                                                               : CountFileLines(file, size) + (size > 0 && file.At(size - 1) != '\n');
    if (s.rangeLines) lineTotal = s.endLine - s.startLine + 1;
    else if (s.rangeBlock) lineTotal = s.blockEndLine - s.blockStartLine + 1;
    else if (s.rangePages) lineTotal = s.endPage * h;
    LONG pageCount = s.rangePages ? s.endPage - s.startPage + 1
                     : s.rangeLines ? (s.endLine - s.startLine + 1) / h + 1
                                    : lineTotal / h + 1;
    result.pageCount = pageCount;
    // Skip to the start of the range.
    LONG position = 0;
    if (s.rangePages) {
        for (LONG p = 1; p < s.startPage && position < limit; ++p, ++page)
            for (LONG i = 0; i < h && position < limit; ++i, ++line) position = SkipLine(s, file, position, limit);
    } else if (s.rangeLines || s.rangeBlock) {
        while (line < s.startLine && position < limit) {
            position = SkipLine(s, file, position, limit);
            ++line;
        }
    }
    if (s.printerInit[0]) WritePortMacroLine(out, s, std::string(s.printerInit, strnlen(s.printerInit, sizeof s.printerInit)), 0);
    const LONG lastPage = page + pageCount - 1, lastLine = line + lineTotal - 1;
    if (s.fromEditor && progress.pageCount) progress.pageCount(pageCount);
    // Stop requests are seen between pages only, so a page once begun is completed unless writing
    // fails.
    while (!stop.load() && (!progress.goOn || progress.goOn()) && position < limit && page <= lastPage) {
        if (!header.empty()) WritePortMacroLine(out, s, header, page);
        for (LONG i = 0; i < s.portTopMargin; ++i) out.Put("\n");
        ++result.pagesPrinted;
        if (s.fromEditor && progress.pageStarted) progress.pageStarted(page);
        if (progress.status) {
            char text[80];
            if (s.rangeFile) std::snprintf(text, sizeof text, "Printing page %ld of %ld page(s).", long(page), long(pageCount));
            else std::snprintf(text, sizeof text, "Printing %ld of %ld page(s).", long(result.pagesPrinted), long(pageCount));
            progress.status(text);
        }
        // Writes h lines even when the text runs out, padding with blank ones. The loop sends no
        // form feed of its own, so this count alone keeps the footer and the next page in place.
        for (LONG i = 0; i < h; ++i, ++line) {
            if (line <= lastLine && position < limit) {
                position = PrintPortLine(s, file, out, position, limit);
                if (position < 0) break;
            } else {
                out.Put("\n");
            }
        }
        if (position < 0 || !out.Flush()) {
            result.writeFailed = true;
            break;
        }
        for (LONG i = 0; i < s.portBottomMargin; ++i) out.Put("\n");
        if (s.pageNumbers) {
            WritePortMacroLine(out, s, "&p", page);
            out.Put("\n");
        }
        if (!footerLine.empty()) WritePortMacroLine(out, s, footerLine, page);
        // Empties the buffer at the end of the page, so a write error is noticed before the next
        // page begins.
        if (!out.Flush()) {
            result.writeFailed = true;
            break;
        }
        if (s.fromEditor && progress.pageCount) progress.pageCount(pageCount);
        ++page;
    }
    // Reported after a stop or an error too. The count covers pages begun, including one that
    // failed midway.
    if (progress.done) {
        char text[80];
        std::snprintf(text, sizeof text, "Printed %ld of %ld page(s).", long(result.pagesPrinted), long(pageCount));
        progress.done(text);
    }
    return result;
}

}  // namespace tarncore::print
