// The two DOS-style layouts: the OS/2 ftpd server's (lines begin with a
// blank) and the Microsoft FTP server's (lines begin with the date).
#include "ftpfs/listing/ListingParser.h"
#include "ftpfs/listing/ListingTrace.h"
#include "ftpfs/listing/ListingWords.h"

namespace skiffd {
namespace {

// Two-digit years pivot at `pivot`; a year written with four digits stays.
int ReadDosYear(std::string_view date, int pivot) {
    int year = ListingNumberAt(date, 6);
    if (year >= 100) return year;
    return year >= pivot ? 1900 + year : 2000 + year;
}

void ReadDosDate(std::string_view date, int pivot, ListingFields& fields) {
    fields.month = ListingNumberAt(date, 0);
    fields.day = ListingNumberAt(date, 3);
    fields.year = ReadDosYear(date, pivot);
}

}  // namespace

bool ParseOs2FtpdLine(std::string_view line, const ListingContext& context, ListingFields& fields) {
    if (ListingTracing()) ListingTrace("%08x: Type detected: OS/2 ftpd\n", context.traceId);
    ListingWords words(line);
    std::string_view sizeWord = words.First();
    std::string_view date = words.Next();
    if (!date.empty() && !IsDigit(date[0])) {
        if (date == "DIR") fields.attributes |= 0x10;
        else fields.attributes |= AttributeLetters(date);
        date = words.Next();
    }
    std::string_view time = words.Next();
    std::string_view name = words.RestAfterWord();
    if (name.empty() || time.empty()) return false;
    fields.name.assign(name);
    if (!IsUsableEntryName(fields.name)) return false;
    fields.size = ListingNumber(sizeWord);
    fields.allocatedSize = fields.size;
    ReadDosDate(date, 50, fields);
    ReadListingTime(time, fields);
    return true;
}

bool ParseMsFtpLine(std::string_view line, const ListingContext& context, ListingFields& fields) {
    if (ListingTracing()) ListingTrace("%08x:   Type detected: MS FTP server\n", context.traceId);
    ListingWords words(line);
    std::string_view date = words.First();
    std::string_view time = words.Next();
    std::string_view sizeWord = words.Next();
    std::string_view name = words.RestAfterWord();
    if (name.empty() || sizeWord.empty()) return false;
    fields.name.assign(name);
    if (!IsUsableEntryName(fields.name)) return false;
    ReadDosDate(date, 80, fields);
    ReadListingTime(time, fields);
    if (time.size() > 5 && (time[5] == 'P' || time[5] == 'p')) {
        if (fields.hours != 12) fields.hours += 12;
    } else if (time.size() > 5 && (time[5] == 'A' || time[5] == 'a') && fields.hours == 12) {
        fields.hours = 0;
    }
    // Only the marker makes a directory: an empty file reads as size 0 too.
    if (sizeWord == "<DIR>") fields.attributes |= 0x10;
    else fields.size = ListingNumber(sizeWord);
    return true;
}

}  // namespace skiffd
