// Lines of the HTML index page that an HTTP proxy makes of an FTP listing:
// one link per entry, followed by the date and the size as text.
#include "ListingParser.h"
#include "ListingTrace.h"
#include "ListingWords.h"
#include "MonthTable.h"

#include <string>

namespace skiffd {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Offset of `what` (upper case) in the text ignoring case, or npos.
size_t FindNoCase(std::string_view text, std::string_view what, size_t from = 0) {
    if (what.size() > text.size()) return std::string_view::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < what.size() && Upper(text[i + k]) == what[k]) ++k;
        if (k == what.size()) return i;
    }
    return std::string_view::npos;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The link target behind "<A HREF=": a quoted value, or the text up to '>'
// or a blank, with any '"' left out.
std::string_view LinkTarget(std::string_view line, size_t start, size_t& end) {
    if (start < line.size() && (line[start] == '"' || line[start] == '\'')) {
        char quote = line[start];
        size_t close = line.find(quote, start + 1);
        if (close == std::string_view::npos) close = line.size();
        end = close;
        return line.substr(start + 1, close - start - 1);
    }
    size_t stop = start;
    while (stop < line.size() && line[stop] != '>' && !IsListingBlank(line[stop])) ++stop;
    end = stop;
    return line.substr(start, stop - start);
}

}  // namespace

bool ParseHtmlLine(std::string_view line, const ListingContext& context, ListingFields& fields) {
    const bool tracing = ListingTracing();
    if (tracing) ListingTrace("%08x:   Type detected: HTML\n", context.traceId);
    static constexpr std::string_view kHref = "<A HREF=";
    size_t at = FindNoCase(line, kHref);
    if (at == std::string_view::npos) {
        if (tracing) ListingTrace("%08x:   Not directory entry - skipped\n", context.traceId);
        return false;
    }
    size_t targetEnd = 0;
    std::string raw;
    for (char c : LinkTarget(line, at + kHref.size(), targetEnd))
        if (c != '"') raw.push_back(c);
    if (!raw.empty() && raw.back() == '/') {
        fields.attributes |= 0x10;
        raw.pop_back();
    }
    // Decoded before the checks, so "%2F" cannot smuggle a '/' into a name.
    fields.name = PercentDecode(raw);
    if (!IsUsableEntryName(fields.name) || fields.name.find('\\') != std::string::npos) {
        if (tracing) ListingTrace("%08x:   Not directory entry(2) - skipped\n", context.traceId);
        return false;
    }

    // The date and size stand behind the links; the name itself could hold
    // a month name, so the search starts after the last closing tag.
    std::string upper(line);
    for (char& c : upper) c = Upper(c);
    size_t tail = upper.rfind("</A>");
    tail = tail == std::string::npos ? targetEnd : tail + 4;
    std::string_view text(upper);
    const char last = line.empty() ? '\0' : Upper(line.back());
    for (int m = 0; m < 12; ++m) {
        size_t found = text.find(kMonthTable[m], tail);
        if (found == std::string_view::npos) continue;
        ListingWords words(text);
        words.MoveTo(found);
        fields.month = m + 1;
        fields.day = ListingNumberAt(words.Next(), 0);
        std::string_view timeOrYear = words.Next();
        if (timeOrYear.size() >= 3 && timeOrYear[2] == ':') {
            ReadListingTime(timeOrYear, fields);
        } else {
            uint64_t year = ListingNumber(timeOrYear);
            fields.year = year > 9999 ? 9999 : int(year);
        }
        uint64_t size = ListingNumber(words.Next());
        fields.size = 0;
        if (size != 0) {
            // Sizes in K or M are rounded up by the proxy: one unit less
            // never claims bytes the file does not have.
            if (last == 'K') fields.size = (size - 1) * 1024;
            else if (last == 'M') fields.size = (size - 1) * 1048576;
            else fields.size = size;
        }
    }
    return true;
}

}  // namespace skiffd
