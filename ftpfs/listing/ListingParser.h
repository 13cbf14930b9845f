// Recognises one line of a directory listing and reads its fields. The
// format is chosen for the whole listing (HTML from a proxy, the simple
// NLST list) or per line by its first byte; see ChooseListingFormat.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace skiffd {

// Format numbers as the trace shows them.
enum class ListingFormat : int {
    LsA = 0,
    Os2Ftpd = 1,
    MetaDir = 2,
    Html = 3,
    MsFtp = 4,
    SimpleList = 5,
};

// Subtypes of the ls -a format.
enum class LsSubtype : int { Standard = 0, Aix = 1, Novell = 2, HpUx = 3, Aix2 = 4, Ips = 5 };

// How the whole listing was made.
enum class ListingKind { Lines, Html, SimpleList };

// What the parser needs to know about the directory it reads.
struct ListingContext {
    ListingKind kind = ListingKind::Lines;
    std::string directory = "/";                    // the listed directory, ending in '/'
    std::function<int(const std::string&)> checkCwd; // reply code of CWD to a path; none: no check
    int currentYear = 2000;                          // the clock, for lines that carry no year
    int currentMonth = 1;
    uint32_t traceId = 0;                            // "%08x" of the directory in traces
};

// The fields one line gave. Year 0 means the line held no year.
struct ListingFields {
    ListingFormat format = ListingFormat::LsA;
    LsSubtype subtype = LsSubtype::Standard;
    std::string name;
    uint64_t size = 0;
    uint64_t allocatedSize = 0;
    uint16_t attributes = 0;
    int year = 0;
    int month = 1;
    int day = 1;
    int hours = 0;
    int minutes = 0;
};

ListingFormat ChooseListingFormat(ListingKind kind, std::string_view line);

// Parses one line (without its CR/LF). Answers false when the line is no
// entry (a "total" line, an HTML line without a link, a name that cannot be
// a file name here); the caller then reads the next line.
bool ParseListingLine(std::string_view line, const ListingContext& context, ListingFields& fields);

// The formats one by one (also used by the tests).
bool ParseLsLine(std::string_view line, const ListingContext& context, ListingFields& fields);
bool ParseOs2FtpdLine(std::string_view line, const ListingContext& context, ListingFields& fields);
bool ParseMsFtpLine(std::string_view line, const ListingContext& context, ListingFields& fields);
bool ParseHtmlLine(std::string_view line, const ListingContext& context, ListingFields& fields);

// Attribute letters: 'A' archive, 'H' hidden, 'R' read-only, 'S' system,
// '-' nothing; the first other character ends the word.
uint16_t AttributeLetters(std::string_view word);
// Hours and minutes of a "hh:mm" word (offsets 0 and 3).
void ReadListingTime(std::string_view word, ListingFields& fields);
// True when a name can stand in a directory here: not empty, at most 255
// bytes, no '/' and no control character.
bool IsUsableEntryName(std::string_view name);

}  // namespace skiffd
