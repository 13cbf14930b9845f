/*
 * Prints a list of files as one document on a print queue. SpoolFiles opens the queued device
 * context, finds the current form, starts the document and hands each readable file to one
 * Spooler, which lays out lines and pages and draws those in range. The Spooler keeps its page
 * count over all files but restarts page and line numbers with each, so a page left open must be
 * ended before the next file begins. Coordinates are twips from the lower left of the printable
 * area, with y growing upwards. A cancelled job skips the end of the document but still releases
 * its fonts, presentation space and device context.
 */
#include "shared/print/SpoolPrinting.h"
#include "shared/Globals.h"
#include "shared/print/PortPrinting.h"
#include "os2/codepage.h"
#include "os2/pmspl.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarncore::print {

namespace {

// A millimetre is 1440 / 25.4 = 56.69 twips, rounded here to 57: a form 210 mm wide counts as
// 11970.
constexpr LONG kTwipsPerMm = 57;
constexpr size_t kMaxLine = 4095;

// Half an inch gives 720 twips and 10 mm gives 570; fractions are cut off.
LONG Twips(double margin, bool inches) { return LONG(inches ? margin * 1440 : margin * kTwipsPerMm); }

// A file counts as text when its first 1024 bytes hold no zero byte. A zero further on is not
// noticed here; TextLoop takes it as a line end.
bool IsText(const std::vector<unsigned char>& bytes) {
    return std::find(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 1024), 0) ==
           bytes.begin() + std::min<size_t>(bytes.size(), 1024);
}

// One document being drawn: the presentation space, fonts and the state of
// the page being laid out.
class Spooler {
public:
    Spooler(SpoolJob& job, const SpoolCallbacks& cb, HPS hps, HDC hdc) : job_(job), s_(job.settings), cb_(cb), hps_(hps), hdc_(hdc) {}

    // Must come before File, because the header and footer switch between these two sets.
    void SetFonts(LONG textId, LONG headerId) {
        textId_ = textId;
        headerId_ = headerId;
    }
    void SetLineHeight(LONG LH) { LH_ = LH; }

    // Lays one file out and draws what lies inside the page range.
    void File(const std::string& path, const std::vector<unsigned char>& bytes, const SpoolLayout& layout,
              const std::string& header, const std::string& footer, const std::atomic<bool>* cancel) {
        layout_ = layout;
        header_ = header;
        footer_ = footer;
        // Page and line numbers start again, so the page range applies to each file by itself. The
        // count of printed pages is left alone and runs on.
        page_ = 1;
        line_ = 0;
        newPage_ = true;
        hexActive_ = false;
        current_ = {layout.xOff, layout.topY};
        path_ = path;
        if (s_.hexMode) HexListing(bytes, cancel);
        else TextLoop(bytes, cancel);
    }

    // Ends the file's last page between files.
    void BetweenFiles() {
        // Needs the footer, layout and page number of the file just done, so it must run before
        // File replaces them. With newPage_ set, the page has already been ended or nothing was
        // drawn yet.
        if (InRangeBelowEnd() && !newPage_) {
            ++printed_;
            DrawPageFurniture();
            Escape(DEVESC_NEWFRAME);
        }
    }
    // Ends the last page of the document.
    void AfterFiles() {
        // No new frame follows: the end of the document closes this page, and a frame here would
        // add an empty one.
        if (!newPage_ && page_ >= s_.startPage && page_ <= s_.endPage) {
            ++printed_;
            if (!DrawPageFurniture()) failed_ = true;
        }
    }
    LONG Printed() const { return printed_; }
    bool Failed() const { return failed_; }

private:
    bool InRange() const { return page_ >= s_.startPage && page_ <= s_.endPage; }
    bool InRangeBelowEnd() const { return page_ >= s_.startPage && page_ < s_.endPage; }
    void Escape(LONG code) { DevEscape(hdc_, code, 0, nullptr, nullptr, nullptr); }

    bool DrawAt(POINTL at, const std::string& text) {
        // Empty text counts as drawn, so a missing header or footer is not an error.
        if (text.empty()) return true;
        return GpiCharStringAt(hps_, &at, LONG(text.size()), text.data()) != GPI_ERROR;
    }
    void SelectFont(LONG id, LONG decipoints) {
        GpiSetCharSet(hps_, id);
        // A decipoint is two twips, since a point is 20: 100 decipoints give a box of 200 twips,
        // or 10 points.
        SIZEF box{MAKEFIXED(2 * decipoints, 0), MAKEFIXED(2 * decipoints, 0)};
        GpiSetCharBox(hps_, &box);
    }
    // DrawHeader and DrawFooter: the text in the header font, then the text font again.
    bool DrawInHeaderFont(POINTL at, const std::string& text) {
        SelectFont(headerId_, job_.headerFont.decipoints);
        bool ok = DrawAt(at, text);
        // The text font must be current again, because SpoolLine measures and draws with whatever
        // font is set.
        SelectFont(textId_, job_.textFont.decipoints);
        return ok;
    }
    bool DrawPageFurniture() {
        bool ok = true;
        // The call stands before "&& ok" so that the footer is still drawn after the page number
        // has failed.
        if (s_.pageNumbers) ok = DrawAt(layout_.pageNumberPoint, std::to_string(page_)) && ok;
        if (!footer_.empty()) ok = DrawInHeaderFont(layout_.footerPoint, footer_) && ok;
        return ok;
    }
    void EndPage() {
        if (InRange()) {
            ++printed_;
            DrawPageFurniture();
            // The last page of the range gets no new frame, as nothing is drawn after it. Pages
            // outside the range are laid out but neither drawn nor counted.
            if (page_ < s_.endPage) Escape(DEVESC_NEWFRAME);
        }
    }
    void StartPageHeader() {
        if (!header_.empty()) DrawInHeaderFont(layout_.headerPoint, header_);
    }
    // The page number takes one and a half lines at the foot: with a line height of 240 the text
    // stops 360 twips higher.
    LONG PageBottom() const { return layout_.bottomY + (s_.pageNumbers ? 3 * LH_ / 2 : 0); }
    // Moves down a line; ends the page when the next line would not fit.
    bool MoveDown() {
        current_.y -= LH_;
        if (current_.y >= PageBottom()) return false;
        EndPage();
        current_.y = layout_.topY;
        ++page_;
        return true;
    }

    // The characters of `text` that start and end within the text width.
    size_t FitByPositions(const std::vector<POINTL>& pos, size_t n, LONG limit) const {
        for (size_t i = 0; i < n; ++i)
            if (pos[i].x > current_.x + limit) return i > 0 ? i - 1 : 0;
        return n;
    }

    bool SpoolLine(std::string text) {
        if (s_.columnBlock && s_.rangeBlock) {
            // Columns count from 1 and the end column is left out: start 5 and end 10 take five
            // characters, columns 5 to 9.
            size_t from = size_t(std::max<LONG>(0, s_.blockStartColumn - 1));
            LONG width = std::max<LONG>(0, s_.blockEndColumn - s_.blockStartColumn);
            text = from < text.size() ? text.substr(from, size_t(width)) : std::string();
        }
        newPage_ = false;
        for (;;) {
            const size_t n = text.size();
            size_t drawn = n, skipped = 0;
            bool fits = true;
            if (n > 0) {
                POINTL box[TXTBOX_COUNT];
                if (!GpiQueryTextBox(hps_, LONG(n), text.data(), TXTBOX_COUNT, box)) return newPage_;
                LONG width = box[TXTBOX_CONCAT].x;
                LONG average = width > 0 ? width / LONG(n) : 0;
                // One average character is held back as reserve: 80 characters 9600 twips wide
                // average 120, so a text width of 10000 allows 9880.
                LONG limit = layout_.TW - average;
                positions_.resize(n + 1);
                if (!GpiQueryCharStringPosAt(hps_, &current_, 0, LONG(n), text.data(), nullptr, positions_.data()))
                    return newPage_;
                fits = width >= 0 && width < limit;
                // A character placed left of the line's start also counts as not fitting, so the
                // line is cut by positions.
                for (size_t i = 0; fits && i < n; ++i) fits = positions_[i].x >= current_.x;
                if (!fits) {
                    bool breakFound = false;
                    if (s_.wrapLines && !s_.columnBlock && !hexActive_ && text.find(' ') != std::string::npos) {
                        // k ends as the last character that starts inside the limit; the break is
                        // looked for from there backwards.
                        size_t k = n - 1;
                        while (k >= 1 && positions_[k].x >= current_.x + limit) --k;
                        if (k >= 1) {
                            // The limit falls on a blank: the whole run of blanks is dropped. In
                            // "one two   three" with k = 9, first becomes 7, so 7 characters are
                            // drawn, 3 skipped and "three" goes on the next line.
                            if (text[k] == ' ') {
                                size_t first = k;
                                while (first > 0 && text[first - 1] == ' ') --first;
                                if (first > 0) {
                                    drawn = first;
                                    skipped = k + 1 - first;
                                    breakFound = true;
                                }
                            } else {
                                // The limit falls inside a word: go back to the blank before it.
                                // In "print the spool" with k = 12, j becomes 9, so "print the" is
                                // drawn and "spool" follows. A word that begins the line has no
                                // such blank and is cut by positions.
                                size_t j = k;
                                while (j > 0 && text[j] != ' ') --j;
                                if (j > 0) {
                                    drawn = j;
                                    skipped = 1;
                                    breakFound = true;
                                }
                            }
                        }
                    }
                    if (!breakFound) {
                        skipped = 0;
                        drawn = FitByPositions(positions_, n, limit);
                    }
                    // Without this a very narrow width would remove nothing from the text and the
                    // loop would not end.
                    if (drawn == 0 && skipped == 0) drawn = 1;  // at least one character a line
                }
            }
            // Only drawing depends on the range. Positions and page numbers move on regardless, so
            // page 5 is the same page whether or not the first four are printed.
            if (InRange() && drawn > 0) {
                POINTL at = current_;
                if (GpiCharStringAt(hps_, &at, LONG(drawn), text.data()) == GPI_ERROR) return newPage_;
            }
            // Wide lines of a column block or hex listing, and lines without
            // wrap, keep only what was drawn.
            if (fits || !s_.wrapLines || s_.columnBlock || hexActive_ || drawn + skipped >= n) break;
            // The rest of the line goes on the next line.
            current_.y -= LH_;
            // A page may end inside a wrapped line. The header is drawn here because newPage_
            // stays false, so LineEnd will not draw it for this page. EndPage comes before the
            // increment, as it prints the number of the page being left.
            if (current_.y < PageBottom()) {
                EndPage();
                bool nextHeader = InRangeBelowEnd();
                ++page_;
                if (nextHeader) StartPageHeader();
                current_.y = layout_.topY;
            }
            text.erase(0, drawn + skipped);
        }
        if (MoveDown()) newPage_ = true;
        return newPage_;
    }

    void LineEnd(std::string& buffer, size_t prefix) {
        // The first line of a page in range reports progress and draws the header. This waits
        // until a line arrives, so a text that ends exactly at a page's foot starts no further
        // page.
        if (InRange() && newPage_) {
            if (cb_.status) {
                char text[600];
                std::snprintf(text, sizeof text, "Spooling %s to %s [page %ld].", path_.c_str(),
                              job_.printerDescription.c_str(), long(page_));
                cb_.status(text);
            }
            StartPageHeader();
            current_.y = layout_.topY;
            newPage_ = false;
        }
        ++line_;
        if (s_.lineNumbers) {
            char number[16];
            std::snprintf(number, sizeof number, "%05ld", long(line_ % 100000));
            std::memcpy(buffer.data(), number, 5);
        }
        // Lines outside the range have been counted above, so startLine and endLine mean line
        // numbers of the file.
        bool wanted = s_.rangeFile || s_.rangePages ||
                      ((s_.rangeLines || s_.rangeBlock) && line_ >= s_.startLine && line_ <= s_.endLine);
        if (wanted) SpoolLine(buffer);
        // Keeps the room for the line number and drops the text, ready for the next line.
        buffer.resize(prefix);
    }

    void TextLoop(const std::vector<unsigned char>& bytes, const std::atomic<bool>* cancel) {
        const size_t prefix = s_.lineNumbers ? 6 : 0;
        std::string buffer = s_.lineNumbers ? "00000 " : "";
        size_t at = 0;
        // Once the last wanted page is past, the rest of the file is not read through.
        while (!failed_ && page_ <= s_.endPage) {
            if (cancel && cancel->load()) return;
            if (at >= bytes.size()) {
                // The end of the data ends a last line without its line feed.
                if (buffer.size() > prefix) LineEnd(buffer, prefix);
                return;
            }
            unsigned char c = bytes[at++];
            switch (c) {
                case 0:
                case '\n': LineEnd(buffer, prefix); break;
                // The DOS end-of-file character ends the text; whatever follows it in the file is
                // not printed.
                case 0x1A: if (buffer.size() > prefix) LineEnd(buffer, prefix); return;
                case '\t':
                    // Fills to the next multiple of 8, with at least one blank. The line number
                    // prefix counts: a buffer of 6 characters grows to 8, one of 8 to 16.
                    do {
                        if (buffer.size() < kMaxLine) buffer += ' ';
                    } while (buffer.size() % 8 != 0 && buffer.size() < kMaxLine);
                    break;
                case '\f':
                    EndPage();
                    current_.y = layout_.topY;
                    ++page_;
                    newPage_ = true;
                    break;
                case '\r': break;
                default:
                    // Characters beyond the longest line are dropped until the next line end, not
                    // moved to another line.
                    if (buffer.size() < kMaxLine) buffer += char(c);
            }
        }
    }

    void HexListing(const std::vector<unsigned char>& bytes, const std::atomic<bool>* cancel) {
        hexActive_ = true;
        // The listing's own page range must not limit the files after it.
        const LONG startPage = s_.startPage, endPage = s_.endPage;
        const LONG size = LONG(bytes.size());
        LONG from = 0, to = size;
        if (s_.rangeFile) {
            s_.startPage = 1;
            // Large enough for one row a page, so no row falls outside: 1000 bytes make 63 rows,
            // and 1000 / 16 + 1 is 63.
            s_.endPage = size / 16 + 1;
        } else if (s_.rangeLines) {
            from = (s_.startLine - 1) * 16;
            to = (s_.endLine - 1) * 16;
        } else if (s_.rangeBlock) {
            // The block is widened to whole rows: offsets 20 to 40 list bytes 16 to 47.
            from = s_.blockStartOffset / 16 * 16;
            to = (s_.blockEndOffset + 15) / 16 * 16;
        }
        // Keeps both ends inside the file, so a range past its end lists nothing and HexListingRow
        // gets no offset beyond the data.
        from = std::clamp<LONG>(from, 0, size);
        to = std::clamp<LONG>(to, 0, size);
        for (LONG offset = from; offset < to && !failed_; offset += 16) {
            if (cancel && cancel->load()) break;
            // The listing does not pass through LineEnd, so it draws the header itself and puts
            // the column title above the rows of each page.
            if (newPage_ && page_ <= s_.endPage) {
                StartPageHeader();
                current_.y = layout_.topY;
                newPage_ = false;
                if (InRange()) DrawAt(current_, HexListingTitle());
                current_.y -= LH_;
            }
            SpoolLine(HexListingRow(bytes.data(), size, offset));
        }
        // Clears the mode SpoolFiles sets for a non-text file, so the next file is examined for
        // itself.
        s_.hexMode = 0;
        if (s_.rangeFile) {
            s_.startPage = startPage;
            // The end page must not lie before the page just reached, or AfterFiles would not
            // finish it: with an end page of 2 and a listing of 5 pages it becomes 5.
            s_.endPage = std::max(endPage, page_);
        }
    }

    SpoolJob& job_;
    // Refers to the job's own settings: what HexListing changes here is seen by SpoolFiles and by
    // the files after it.
    PrintSettings& s_;
    const SpoolCallbacks& cb_;
    HPS hps_;
    HDC hdc_;
    LONG textId_ = 0, headerId_ = 0, LH_ = 0;
    SpoolLayout layout_;
    std::string header_, footer_, path_;
    LONG page_ = 1, line_ = 0, printed_ = 0;
    bool newPage_ = true, hexActive_ = false, failed_ = false;
    POINTL current_{};
    std::vector<POINTL> positions_;
};

}  // namespace

std::string SpoolTimeStamp(const std::tm& t, const AppData* app) {
    std::string stamp = PortTimeStamp(t).substr(0, 19);  // "Wed Mar 03, 1999 - "
    // Without the program's data the time is shown in 24 hours with leading zeros and colons.
    const bool twelve = app && app->f12Hour, lzero = !app || app->fLeadingZero;
    const std::string sep = app ? std::string(app->szTimeSep, strnlen(app->szTimeSep, sizeof app->szTimeSep)) : ":";
    // Turns 0 to 23 into 12, 1 to 11, 12, 1 to 11: hour 0 gives 11 % 12 + 1 = 12, hour 13 gives 24
    // % 12 + 1 = 1.
    const int hours = twelve ? (t.tm_hour + 11) % 12 + 1 : t.tm_hour;
    char text[16];
    std::snprintf(text, sizeof text, lzero ? "%02d" : "%d", std::clamp(hours, 0, 23));
    stamp += text + sep;
    std::snprintf(text, sizeof text, "%02d", std::clamp(t.tm_min, 0, 59));
    stamp += text + sep;
    std::snprintf(text, sizeof text, "%02d", std::clamp(t.tm_sec, 0, 60));
    stamp += text;
    if (twelve) {
        const CHAR* half = t.tm_hour >= 12 ? app->szPM : app->szAM;
        stamp += " " + std::string(half, strnlen(half, 3));
    }
    return stamp;
}

SpoolLayout LayOut(const HCINFO& f, double margins[4], bool* inches, const PrintSettings& s, bool hasHeader,
                   bool hasFooter, LONG MB) {
    SpoolLayout l;
    l.Ul = f.xLeftClip * kTwipsPerMm;
    l.Ub = f.yBottomClip * kTwipsPerMm;
    l.Ur = (f.cx - f.xRightClip) * kTwipsPerMm;
    l.Ut = (f.cy - f.yTopClip) * kTwipsPerMm;
    l.W = f.cx * kTwipsPerMm;
    l.PW = (f.xRightClip - f.xLeftClip) * kTwipsPerMm;
    l.PH = (f.yTopClip - f.yBottomClip) * kTwipsPerMm;
    // A missing top or bottom margin replaces all four with the form's unprintable edges, in
    // millimetres. The caller's array and unit flag change with them, so the following files use
    // the same margins. A 210 mm form clipped at 205 gets a right margin of 5.
    if (margins[2] <= 0 || margins[3] <= 0) {
        margins[0] = f.xLeftClip;
        margins[1] = f.cx - f.xRightClip;
        margins[2] = f.cy - f.yTopClip;
        margins[3] = f.yBottomClip;
        *inches = false;
    }
    l.L = Twips(margins[0], *inches);
    l.R = Twips(margins[1], *inches);
    l.T = Twips(margins[2], *inches);
    l.B = Twips(margins[3], *inches);
    // Margins are measured from the paper's edge, drawing from the printable edge: 20 mm (1140)
    // with 5 mm unprintable (285) leaves an offset of 855. A margin inside the unprintable strip
    // gives 0.
    l.xOff = l.L > l.Ul ? l.L - l.Ul : 0;
    l.footerPoint = {l.xOff, 0};
    // The footer stands at y = 0, so the text must end higher when there is one: with B = 1140 and
    // Ub = 285 it stops at 1140 instead of 855.
    if (hasFooter) l.bottomY = s.unitsPrinter ? l.Ub : l.B;
    else l.bottomY = s.unitsPrinter ? 0 : l.B - l.Ub;
    // The larger of margin and unprintable edge counts on the right. For 210 mm with 20 mm margins
    // and 5 mm edges: 11970 - 285 - 1140 - 855 = 9690, which is 170 mm.
    l.TW = l.W - l.Ul - std::max(l.R, l.Ur) - l.xOff;
    l.headerPoint = {l.xOff, l.PH - MB};
    // A header moves the first line down by two more baseline extents with the printer's own
    // margins, by one more with set margins.
    if (hasHeader) l.topY = s.unitsPrinter ? l.PH - 3 * MB : l.PH - 2 * MB - (l.T - l.Ut);
    else l.topY = s.unitsPrinter ? l.PH - MB : l.PH - MB - (l.T - l.Ut);
    l.pageNumberPoint = {l.TW / 2 + l.xOff, l.bottomY};
    return l;
}

// One file gives its bare name, cut to 40 characters: "C:\docs\a.txt" becomes "a.txt". Otherwise
// the count of non-empty names is given, such as "Multiple files [3]".
std::string DocumentName(const std::vector<std::string>& files) {
    std::vector<std::string> named;
    for (const auto& f : files)
        if (!f.empty()) named.push_back(f);
    if (named.size() == 1) {
        std::string name = named[0];
        size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos) name.erase(0, slash + 1);
        return name.substr(0, 40);
    }
    return "Multiple files [" + std::to_string(named.size()) + "]";
}

// The title is 78 characters long, as is each row of HexListingRow. If the width of one changes,
// the other must follow.
std::string HexListingTitle() {
    return "_Offset______" + std::string(14, '_') + "_Hex value___" + std::string(22, '_') + "_ASCII value_" +
           std::string(3, '_');
}

std::string HexListingRow(const unsigned char* bytes, LONG size, LONG offset) {
    char text[16];
    std::snprintf(text, sizeof text, "%07lx |", static_cast<unsigned long>(offset));
    std::string row = text;
    // Bytes past the end read as zero, so the last row keeps its width: with 20 bytes, the row at
    // offset 16 shows 4 bytes and then twelve times "00".
    auto byteAt = [&](LONG i) { return offset + i < size ? bytes[offset + i] : 0; };
    for (LONG i = 0; i < 16; ++i) {
        std::snprintf(text, sizeof text, "%02x", byteAt(i));
        row += text;
        row += (i == 7 || i == 15) ? '|' : ' ';
    }
    row += "   |";
    for (LONG i = 0; i < 16; ++i) row += byteAt(i) ? char(byteAt(i)) : ' ';
    row += '|';
    return row;
}

LONG FindFreeLcid(HPS hps) {
    LONG count = GpiQueryNumberSetIds(hps);
    if (count < 0) return 0;
    // The extra element keeps the vectors from being empty when no set is in use yet; the searches
    // below stop at `count`.
    std::vector<LONG> types(size_t(count) + 1), ids(size_t(count) + 1);
    std::vector<STR8> names(size_t(count) + 1);
    if (count > 0 && !GpiQuerySetIds(hps, count, types.data(), names.data(), ids.data())) return 0;
    for (LONG id = 1; id <= 254; ++id)
        if (std::find(ids.begin(), ids.begin() + count, id) == ids.begin() + count) return id;
    return 0;
}

// Leaves the new font and its size selected. SpoolFiles relies on this when it reads the metrics
// of the text font, and must select that font again after creating the header font.
LONG CreatePrnLogFont(HPS hps, const PrnFont& font) {
    LONG id = FindFreeLcid(hps);
    if (!id) return 0;
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    // A bitmap font is asked for by its exact match number; 0 leaves the choice to the system, by
    // face name. The size comes from the character box below.
    fat.lMatch = font.bitmapFont ? font.lMatch : 0;
    std::memcpy(fat.szFacename, font.faceName, strnlen(font.faceName, FACESIZE - 1));
    fat.fsFontUse = FATTR_FONTUSE_OUTLINE;
    if (GpiCreateLogFont(hps, nullptr, id, &fat) == GPI_ERROR) return 0;
    GpiSetCharSet(hps, id);
    SIZEF box{MAKEFIXED(2 * font.decipoints, 0), MAKEFIXED(2 * font.decipoints, 0)};
    GpiSetCharBox(hps, &box);
    return id;
}

SpoolResult SpoolFiles(SpoolJob& job, const SpoolCallbacks& cb, const std::tm& now, const std::atomic<bool>* cancel) {
    SpoolResult result;
    auto warn = [&](const std::string& text) {
        if (cb.warning) cb.warning(text);
    };
    const std::string documentName = DocumentName(job.files);
    // The queued context on the job's queue.
    std::string driver = job.driverName;
    if (size_t dot = driver.find('.'); dot != std::string::npos && dot > 0) driver.resize(dot);
    std::string dataType = "PM_Q_STD", comment = documentName, params = job.copiesParam, queue = job.queueName;
    DEVOPENSTRUC dop{};
    // The structure only points to these local strings, so they must stay alive and unchanged
    // until the context is open.
    dop.pszLogAddress = queue.data();
    dop.pszDriverName = driver.data();
    dop.pdriv = job.driverData.empty() ? nullptr : job.driverData.data();
    dop.pszDataType = dataType.data();
    dop.pszComment = comment.data();
    dop.pszQueueProcParams = params.data();
    HDC hdc = DevOpenDC(0, OD_QUEUED, "*", 9, reinterpret_cast<PDEVOPENDATA>(&dop), NULLHANDLE);
    if (hdc == DEV_ERROR) {
        if (cb.errorBox) cb.errorBox("Printer Device Context could not be opened.", "Print error");
        return result;
    }
    // The current form.
    HCINFO form{};
    bool haveForm = false;
    // With a count of 0 the call returns the number of forms; the second call fetches them.
    LONG formCount = DevQueryHardcopyCaps(hdc, 0, 0, nullptr);
    if (formCount > 0) {
        std::vector<HCINFO> forms(static_cast<size_t>(formCount));
        formCount = DevQueryHardcopyCaps(hdc, 0, formCount, forms.data());
        for (LONG i = 0; i < formCount; ++i)
            if (forms[size_t(i)].flAttributes & HCAPS_CURRENT) {
                form = forms[size_t(i)];
                haveForm = true;
            }
    }
    if (!haveForm) {
        warn("Forms data query failed.");
        // Before the document starts there is only the context to close; from the presentation
        // space on, every path runs to the release at the end.
        DevCloseDC(hdc);
        return result;
    }
    std::string title = documentName;
    if (DevEscape(hdc, DEVESC_STARTDOC, LONG(title.size()), reinterpret_cast<PBYTE>(title.data()), nullptr, nullptr) !=
        DEV_OK) {
        warn("Print request terminated with an unknown error!");
        DevCloseDC(hdc);
        return result;
    }
    // The page is the printable area, not the paper, which is why LayOut takes the clip edges off
    // the margins.
    SIZEL size{(form.xRightClip - form.xLeftClip) * kTwipsPerMm, (form.yTopClip - form.yBottomClip) * kTwipsPerMm};
    HPS hps = GpiCreatePS(0, hdc, &size, PU_TWIPS | GPIA_ASSOC);
    ULONG cp[1] = {0}, cpCount = 0;
    if (DosQueryCp(sizeof cp, cp, &cpCount) == 0 && cpCount > 0) GpiSetCp(hps, cp[0]);
    LONG textId = CreatePrnLogFont(hps, job.textFont);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    // The metrics are those of the text font selected just above. A line is 120 percent of the em
    // height plus external leading: 200 twips and no leading give 240.
    const LONG LH = fm.lEmHeight * 120 / 100 + fm.lExternalLeading, MB = fm.lMaxBaselineExt;
    Spooler spooler(job, cb, hps, hdc);
    spooler.SetLineHeight(LH);
    LONG headerId = 0;
    std::vector<std::string> files;
    for (const auto& f : job.files)
        if (!f.empty()) files.push_back(f);
    for (size_t i = 0; i < files.size() && !result.cancelled; ++i) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        const std::string& path = files[i];
        std::vector<unsigned char> bytes;
        // A file that cannot be read costs a warning, and the job goes on with the next.
        if (!ReadPrintFile(path, &bytes)) {
            warn("Failed to open " + path + " for printing.");
            continue;
        }
        if (bytes.empty()) continue;  // nothing to print; the other files still are
        if (!job.settings.hexMode && !IsText(bytes)) {
            // Without a callback to ask, a non-text file is left out rather than listed.
            NonTextAnswer answer = cb.nonText ? cb.nonText(path) : NonTextAnswer::Skip;
            if (answer == NonTextAnswer::Skip) continue;
            if (answer == NonTextAnswer::Stop) {
                // Counts as a cancel, so the document is not ended and the files already laid out
                // are not spooled either.
                result.cancelled = true;
                break;
            }
            job.settings.hexMode = 1;
        }
        const PrintSettings& s = job.settings;
        std::string footer = s.timeStamp ? SpoolTimeStamp(now, tw::App()) : "";
        std::string footerText(s.footer, strnlen(s.footer, sizeof s.footer));
        if (!footerText.empty()) footer = footer.empty() ? footerText : footer + " - " + footerText;
        std::string header = s.useFileName ? path : std::string(s.header, strnlen(s.header, sizeof s.header));
        SpoolLayout layout = LayOut(form, job.margins, &job.marginsInInches, s, !header.empty(), !footer.empty(), MB);
        // The header font is made once, for the first file that needs it. Creating it leaves it
        // selected, so the text font and its size are set again before any line is measured.
        if ((!header.empty() || !footer.empty()) && !headerId) {
            headerId = CreatePrnLogFont(hps, job.headerFont);
            GpiSetCharSet(hps, textId);
            SIZEF box{MAKEFIXED(2 * job.textFont.decipoints, 0), MAKEFIXED(2 * job.textFont.decipoints, 0)};
            GpiSetCharBox(hps, &box);
        }
        spooler.SetFonts(textId, headerId ? headerId : textId);
        // Runs before File takes over the page state. If the earlier files were all skipped, no
        // page is open and this does nothing.
        if (i > 0) spooler.BetweenFiles();
        spooler.File(path, bytes, layout, header, footer, cancel);
        if (cancel && cancel->load()) result.cancelled = true;
    }
    if (!result.cancelled) {
        spooler.AfterFiles();
        if (spooler.Failed()) warn("Print spooling prematurely terminated with an error!");
    }
    result.pagesPrinted = spooler.Printed();
    if (!result.cancelled) {
        BYTE jobBytes[2] = {};
        LONG outCount = 2;
        if (DevEscape(hdc, DEVESC_ENDDOC, 0, nullptr, &outCount, jobBytes) == DEV_OK) {
            result.spooled = true;
            // The job number arrives as two bytes, low byte first: 44 and 1 give 300. It counts as
            // 0 when fewer than two bytes came back, and the message then leaves it out.
            result.jobNumber = outCount >= 2 ? jobBytes[0] | (jobBytes[1] << 8) : 0;
            char text[700];
            const char* printer = job.printerDescription.c_str();
            if (result.jobNumber)
                std::snprintf(text, sizeof text, "Print job %d has been spooled to %s.", result.jobNumber, printer);
            else if (files.size() == 1)
                std::snprintf(text, sizeof text, "Finished spooling %d file to %s (%ld %s).", 1, printer,
                              long(result.pagesPrinted), result.pagesPrinted < 2 ? "page" : "pages");
            else
                std::snprintf(text, sizeof text, "Finished spooling %d file(s) to %s.", int(files.size()), printer);
            if (cb.info) cb.info(text);
        }
    }
    // A set in use cannot be deleted, so the default set is selected first. Then the presentation
    // space is released from the context and destroyed before the context closes.
    GpiSetCharSet(hps, 0);
    if (textId) GpiDeleteSetId(hps, textId);
    if (headerId) GpiDeleteSetId(hps, headerId);
    GpiAssociate(hps, NULLHANDLE);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);  // after a Cancel the document never ended: nothing reaches the queue
    return result;
}

}  // namespace tarncore::print
