// Lines of the HTML index page that an HTTP proxy makes of an FTP listing:
// one link per entry, followed by the date and the size as text.
#include "ftpfs/listing/ListingParser.h"
#include "ftpfs/listing/ListingTrace.h"
#include "ftpfs/listing/ListingWords.h"
#include "ftpfs/listing/MonthTable.h"

#include <string>
#include <vector>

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

// The text of a line as a browser shows it: every tag becomes a blank.
std::string VisibleText(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    bool inTag = false;
    for (char c : line) {
        if (c == '<') inTag = true;
        if (inTag) {
            if (c == '>') {
                inTag = false;
                text.push_back(' ');
            }
            continue;
        }
        text.push_back(c);
    }
    return text;
}

// A proxy shows sizes as bytes or rounded up to kilobytes ("12k") or
// megabytes. The rounded value is taken as it stands: on the mount a size a
// little too large is put right by the short read at the end of the file,
// while one too small would hide the file's last bytes.
uint64_t HtmlSize(std::string_view word, char lineEnd) {
    uint64_t size = ListingNumber(word);
    char unit = word.empty() ? '\0' : Upper(word.back());
    if (unit != 'K' && unit != 'M') unit = lineEnd;
    if (unit == 'K') return size * 1024;
    if (unit == 'M') return size * 1048576;
    return size;
}

// The date and size that follow the links: the month name (a word of its
// own, followed by the day), then the time or the year, then the size. The
// name itself may hold a month name, so the last month word counts.
void ReadHtmlDateAndSize(std::string_view line, ListingFields& fields) {
    std::string text = VisibleText(line);
    while (!text.empty() && IsListingBlank(text.back())) text.pop_back();
    const char lineEnd = text.empty() ? '\0' : Upper(text.back());
    std::vector<std::string_view> words;
    ListingWords cursor(text);
    for (std::string_view w = cursor.First(); !w.empty(); w = cursor.Next()) words.push_back(w);
    for (size_t i = words.size(); i-- > 0;) {
        if (words[i].size() != 3 || MonthOfWord(words[i]) == 0) continue;
        if (i + 1 >= words.size() || !IsDigit(words[i + 1][0])) continue;
        fields.month = MonthOfWord(words[i]);
        fields.day = ListingNumberAt(words[i + 1], 0);
        if (i + 2 < words.size()) {
            std::string_view timeOrYear = words[i + 2];
            if (timeOrYear.size() >= 3 && timeOrYear[2] == ':') {
                ReadListingTime(timeOrYear, fields);
            } else {
                uint64_t year = ListingNumber(timeOrYear);
                fields.year = year > 9999 ? 9999 : int(year);
            }
        }
        if (i + 3 < words.size() && IsDigit(words[i + 3][0])) fields.size = HtmlSize(words[i + 3], lineEnd);
        return;
    }
}

// Character references a proxy may leave in a link target.
std::string DecodeEntities(std::string_view text) {
    static const struct {
        std::string_view entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        if (text[i] == '&') {
            for (auto& e : kEntities) {
                if (text.substr(i, e.entity.size()) == e.entity) {
                    out.push_back(e.c);
                    i += e.entity.size() - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(text[i]);
    }
    return out;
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
    fields.name = PercentDecode(DecodeEntities(raw));
    if (!IsUsableEntryName(fields.name) || fields.name.find('\\') != std::string::npos) {
        if (tracing) ListingTrace("%08x:   Not directory entry(2) - skipped\n", context.traceId);
        return false;
    }

    ReadHtmlDateAndSize(line, fields);
    return true;
}

}  // namespace skiffd
