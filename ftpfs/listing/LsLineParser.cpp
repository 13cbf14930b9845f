// The Unix "ls -l" layout and its relatives (AIX, Novell, HP-UX, IPS).
#include "ftpfs/listing/ListingParser.h"
#include "ftpfs/listing/ListingTrace.h"
#include "ftpfs/listing/ListingWords.h"
#include "ftpfs/listing/MonthTable.h"

namespace skiffd {
namespace {

bool AllDigits(std::string_view word) {
    if (word.empty()) return false;
    for (char c : word)
        if (!IsDigit(c)) return false;
    return true;
}

// A device file shows "major, minor" where the size stands: the minor
// number follows as a word of its own when the size word ends in ','. A
// device has no size of its own.
std::string_view SkipDeviceMinor(std::string_view sizeWord, ListingWords& words) {
    if (sizeWord.find(',') == std::string_view::npos) return sizeWord;
    if (sizeWord.back() == ',') words.Next();
    return {};
}

void ReadTimeOrYear(std::string_view word, ListingFields& fields) {
    if (word.size() >= 3 && word[2] == ':') {
        ReadListingTime(word, fields);
    } else {
        uint64_t year = ListingNumber(word);
        fields.year = year > 9999 ? 9999 : int(year);
    }
}

}  // namespace

bool ParseLsLine(std::string_view line, const ListingContext& context, ListingFields& fields) {
    const bool tracing = ListingTracing();
    if (tracing) ListingTrace("%08x:   Type detected: %i(ls -a)\n", context.traceId, 0);
    ListingWords words(line);
    std::string_view first = words.First();
    std::string mode(first);
    if (first.size() == 1) mode.append(words.Next());

    std::string_view group, sizeWord, monthWord, dayWord;
    bool monthSet = false;
    fields.subtype = LsSubtype::Standard;

    if (mode.size() > 1 && mode[1] == '[') {
        fields.subtype = LsSubtype::Novell;
        if (tracing) ListingTrace("%08x:     SubType detected: 2(Novell)\n", context.traceId);
        // Two words of no use (links and owner) stand before the size. Some
        // NetWare servers print no links word: then the month comes a word
        // early, and the word before it is the size.
        std::string_view w1 = words.Next();
        std::string_view w2 = words.Next();
        std::string_view w3 = words.Next();
        std::string_view w4 = words.Next();
        (void)w1;
        if (MonthOfWord(w4) == 0 && MonthOfWord(w3) != 0) {
            sizeWord = w2;
            monthWord = w3;
            dayWord = w4;
        } else {
            sizeWord = w3;
            monthWord = w4;
            dayWord = words.Next();
        }
    } else {
        uint64_t links = ListingNumber(words.Next());
        std::string_view owner = words.Next();
        if (owner.size() == 3 && MonthOfWord(owner) != 0) {
            fields.subtype = LsSubtype::HpUx;
            if (tracing) ListingTrace("%08x:     SubType detected: 3(HP UX)\n", context.traceId);
            fields.size = links;
            monthWord = owner;
            dayWord = words.Next();
        } else {
            group = words.Next();
            if (AllDigits(group)) {
                fields.subtype = LsSubtype::Ips;
                if (tracing) ListingTrace("%08x:     SubType detected: 5(IPS)\n", context.traceId);
                std::string_view next = words.Next();
                if (!next.empty() && IsDigit(next[0])) {
                    sizeWord = SkipDeviceMinor(next, words);
                    monthWord = words.Next();
                } else {
                    sizeWord = group;
                    monthWord = next;
                }
                dayWord = words.Next();
            } else {
                sizeWord = SkipDeviceMinor(words.Next(), words);
                monthWord = words.Next();
                if (!monthWord.empty() && IsDigit(monthWord[0])) {
                    if (monthWord.size() == 5) {
                        fields.subtype = LsSubtype::Aix;
                        if (tracing) ListingTrace("%08x:     SubType detected: 1(AIX)\n", context.traceId);
                        fields.month = ListingNumberAt(monthWord, 0);
                        fields.day = ListingNumberAt(monthWord, 3);
                        monthSet = true;
                    } else {
                        fields.subtype = LsSubtype::Aix2;
                        if (tracing) ListingTrace("%08x:     SubType detected: 4(AIX-2)\n", context.traceId);
                        dayWord = monthWord;
                        monthWord = words.Next();
                    }
                } else {
                    dayWord = words.Next();
                }
            }
        }
    }

    // The name begins after the one blank that follows the time or year
    // (ls pads the year to the width of the time, in front): blanks at its
    // start are part of it. NetWare aligns its names with blanks of its own.
    std::string_view timeOrYear = words.Next();
    std::string_view name =
        fields.subtype == LsSubtype::Novell ? words.RestAfterWord() : words.RestAfterWordAndBlank();
    const bool isLink = !mode.empty() && mode[0] == 'l';
    if (isLink) {
        // "cur -> current": the link's own name is before the arrow.
        size_t arrow = name.find("->");
        if (arrow != std::string_view::npos) {
            name = name.substr(0, arrow);
            while (!name.empty() && IsListingBlank(name.back())) name.remove_suffix(1);
        }
    }
    if (name.empty()) {
        if (tracing) ListingTrace("%08x: String not known\n", context.traceId);
        return false;
    }
    fields.name.assign(name);
    if (!IsUsableEntryName(fields.name)) return false;

    if (fields.subtype != LsSubtype::HpUx) fields.size = ListingNumber(sizeWord);
    if (fields.subtype != LsSubtype::Novell && fields.subtype != LsSubtype::HpUx)
        fields.attributes |= AttributeLetters(group);
    if (!mode.empty() && mode[0] == 'd') {
        fields.attributes |= 0x10;
    } else if (isLink && context.checkCwd) {
        int code = context.checkCwd(context.directory + fields.name);
        if (code >= 200 && code <= 299) fields.attributes |= 0x10;
    }
    fields.allocatedSize = fields.size;
    if (!monthSet) {
        int month = MonthOfWord(monthWord);
        fields.month = month != 0 ? month : 1;
        fields.day = ListingNumberAt(dayWord, 0);
    }
    ReadTimeOrYear(timeOrYear, fields);
    return true;
}

}  // namespace skiffd
