// Random and hostile listing bytes: never a crash, never a read past the
// text, every produced entry well formed. Run under the sanitizers.
#include "tests/ftpfs/listing/FakeListingHost.h"
#include "ftpfs/listing/FtpDirectory.h"

#include <gtest/gtest.h>

#include <random>

using namespace skiffd;

namespace {

// An ASSERT that fails here returns only from this function, so the calling test goes on with its
// next text.
void WalkAll(const std::string& text, ListingKind kind) {
    FakeListingHost host;
    host.SetKind(kind);
    host.SetListing("/z/", text);
    auto dirPtr = MakeFtpDirectory(host, "/z/", false);
    FtpDirectory& dir = *dirPtr;
    DirEntry entry;
    int guard = 0;
    while (dir.NextEntry(entry) == 0) {
        // The length is checked before it serves as an index on the next line.
        ASSERT_LE(entry.nameLength, 255);
        ASSERT_EQ(entry.name[entry.nameLength], '\0');
        // No text in these tests is longer than 2999 bytes, so this count is reached only by a
        // walk that no longer moves forward.
        ASSERT_LT(++guard, 100000);
        auto record = entry.ToRecord();
        DirEntry back;
        ASSERT_TRUE(DirEntry::FromRecord(record.data(), back));
    }
}

TEST(ListingRobustness, RandomBytes) {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(20240601);
    const ListingKind kinds[] = {ListingKind::Lines, ListingKind::Html, ListingKind::SimpleList};
    for (int round = 0; round < 300; ++round) {
        std::string text(rng() % 3000, '\0');
        for (char& c : text) c = char(rng() % 256);
        WalkAll(text, kinds[round % 3]);
    }
}

TEST(ListingRobustness, MutatedRealLines) {
    const std::string seeds[] = {
        "drwxr-xr-x   2 ftp ftp 512 Jan 16 18:53 pub",
        "crw-rw-rw- 1 root root 1, 3 Jan 16 18:53 null",
        "-[RWCEAFMS] 1 sup 2 Oct 20 15:27 x",
        "   1234 A 05-17-99 13:40 C.SYS",
        "02-21-01  03:34PM <DIR> P F",
        "<A HREF=\"a/\">a</A> Jan 16 18:53 12k",
        "\x01host",
    };
    const char alphabet[] = " \t:-,<>/\"%0123456789AJdlK\x01\r\n";
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string line = seeds[round % 7];
        int edits = 1 + rng() % 6;
        // An erase can empty the line. The edits must stop then, because rng() % 0 is undefined.
        for (int e = 0; e < edits && !line.empty(); ++e) {
            size_t at = rng() % line.size();
            switch (rng() % 3) {
            // The -1 leaves out the terminating NUL of the array.
            case 0: line[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
            case 1: line.erase(at, 1 + rng() % 5); break;
            default: line.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
            }
        }
        // The line comes once with a line end and once cut off by the end of the text. As 5 and 7
        // share no factor, each seed is also read as HTML.
        WalkAll(line + "\r\n" + line, round % 5 == 0 ? ListingKind::Html : ListingKind::Lines);
    }
}

// These lines stop in the middle of a field and have no line end, so a parser that looks ahead
// meets the end of the text.
TEST(ListingRobustness, ShortLinesOfEveryFormat) {
    for (const char* line : {"d", "l", "-", " ", "0", "<A HREF=", "<A HREF=\"", "\x01", "d [", "-rw 1", "1-", " 1 A",
                             "12-34-56 12:00PM", "drwx 1 Jan", "drwx 1 a 1", "drwx 1 a b 1,", "drwx 1 a b 1 12345"}) {
        WalkAll(line, ListingKind::Lines);
        WalkAll(line, ListingKind::Html);
    }
}

}  // namespace
