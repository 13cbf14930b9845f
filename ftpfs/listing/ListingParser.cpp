/*
 * Picks a layout for one listing line, clears the result and passes the line to the parser for
 * that layout. Lines of bare names and lines marked with a leading 0x01 are parsed here; the
 * attribute, time and name helpers also serve the other layouts' parsers. No state is kept between
 * lines. After a false answer the fields may be partly filled, so they count only when the answer
 * is true.
 */
#include "ftpfs/listing/ListingParser.h"

#include "ftpfs/listing/ListingTrace.h"

namespace skiffd {

ListingFormat ChooseListingFormat(ListingKind kind, std::string_view line) {
    if (kind == ListingKind::Html) return ListingFormat::Html;
    if (kind == ListingKind::SimpleList) return ListingFormat::SimpleList;
    // An empty line gets first byte 0 and so falls through to LsA.
    unsigned char first = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
    if (first == 0x01) return ListingFormat::MetaDir;
    if (first == ' ') return ListingFormat::Os2Ftpd;
    if (first >= '0' && first <= '9') return ListingFormat::MsFtp;
    return ListingFormat::LsA;
}

uint16_t AttributeLetters(std::string_view word) {
    uint16_t attributes = 0;
    // "A--R" gives 0x20 | 0x01 = 0x21; lower-case letters end the scan too.
    for (char c : word) {
        if (c == 'A') attributes |= 0x20;
        else if (c == 'H') attributes |= 0x02;
        else if (c == 'R') attributes |= 0x01;
        else if (c == 'S') attributes |= 0x04;
        else if (c != '-') break;
    }
    return attributes;
}

void ReadListingTime(std::string_view word, ListingFields& fields) {
    uint64_t h = 0, m = 0;
    for (size_t i = 0; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) h = h * 10 + unsigned(word[i] - '0');
    for (size_t i = 3; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) m = m * 10 + unsigned(word[i] - '0');
    // "14:05" gives 14 and 5. The cap only bounds the value: 75 minutes stays 75.
    fields.hours = h > 99 ? 99 : int(h);
    fields.minutes = m > 99 ? 99 : int(m);
}

bool IsUsableEntryName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the 0x20 test,
        // rejecting UTF-8 names.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

namespace {

bool ParseSimpleLine(std::string_view line, const ListingContext& context, ListingFields& fields) {
    if (ListingTracing()) ListingTrace("%08x:   Type detected: Simple list\n", context.traceId);
    // Some servers answer NLST with paths; the entry is the last element.
    size_t slash = line.rfind('/');
    if (slash != std::string_view::npos) line = line.substr(slash + 1);
    fields.name.assign(line);
    // A path ending in '/' leaves an empty name and is refused here, before any CWD is sent.
    if (!IsUsableEntryName(fields.name)) return false;
    if (context.checkCwd) {
        int code = context.checkCwd(context.directory + fields.name);
        // Other replies, including -1 for a server that could not be asked, leave the entry a
        // plain file.
        if (code >= 200 && code <= 299) fields.attributes |= 0x10;
    }
    return true;  // size 0, 1 January of the current year
}

bool ParseMetaDirLine(std::string_view line, const ListingContext& context, ListingFields& fields) {
    if (ListingTracing()) ListingTrace("%08x:   Type detected: MetaDir\n", context.traceId);
    // Dropping the marker needs a non-empty line, which the 0x01 test in ChooseListingFormat
    // ensures.
    fields.name.assign(line.substr(1));
    fields.attributes = 0x10;
    return IsUsableEntryName(fields.name);
}

}  // namespace

bool ParseListingLine(std::string_view line, const ListingContext& context, ListingFields& fields) {
    // Parsers OR bits into attributes and leave unread fields alone, so values from an earlier
    // line would otherwise carry over.
    fields = ListingFields{};
    fields.format = ChooseListingFormat(context.kind, line);
    switch (fields.format) {
    case ListingFormat::SimpleList: return ParseSimpleLine(line, context, fields);
    case ListingFormat::MetaDir: return ParseMetaDirLine(line, context, fields);
    case ListingFormat::Html: return ParseHtmlLine(line, context, fields);
    case ListingFormat::Os2Ftpd: return ParseOs2FtpdLine(line, context, fields);
    case ListingFormat::MsFtp: return ParseMsFtpLine(line, context, fields);
    case ListingFormat::LsA: return ParseLsLine(line, context, fields);
    }
    return false;
}

}  // namespace skiffd
