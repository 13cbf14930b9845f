/*
 * Checks the walk over a listing from its text to finished entries. MakeFtpDirectory ties a path
 * to a FakeListingHost, and NextEntry then gives one entry a call, with "." and ".." first unless
 * they are left out. The tests vary line ends, overlong lines, missing years and HTML listings.
 * FindFileInfo is checked as the way to look up a single path. The last groups cover object
 * registration, the trace and lookups in a long listing.
 */
#include "ftpfs/listing/FtpDirectory.h"

#include "tests/ftpfs/listing/FakeListingHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"

using namespace skiffd;

namespace {

// Reads until the first answer other than 0, so the end of the listing and an error look alike
// here.
std::vector<DirEntry> ReadAll(FtpDirectory& dir) {
    std::vector<DirEntry> all;
    DirEntry entry;
    while (dir.NextEntry(entry) == 0) all.push_back(entry);
    return all;
}

// Holds what a walk must drop (the total line and the server's own dots), two dates without a year
// and one with it.
const char kUnixListing[] =
    "total 12\r\n"
    "drwxr-xr-x   2 ftp      ftp           512 Jan 16 18:53 .\r\n"
    "drwxr-xr-x   5 ftp      ftp           512 Jan 16 18:53 ..\r\n"
    "drwxr-xr-x   2 ftp      ftp           512 Jan 16 18:53 pub\r\n"
    "-rw-r--r--   1 ftp      ftp          1234 Nov  2 10:11 late.txt\r\n"
    "-rw-r--r--   1 ftp      ftp            99 Jan 16  1998 old.txt\r\n";

TEST(FtpDirectory, DotsComeFirstAndServerDotsAreSkipped) {
    FakeListingHost host;
    host.SetListing("/data/", kUnixListing);
    auto dirPtr = MakeFtpDirectory(host, "/data", false);
    FtpDirectory& dir = *dirPtr;
    // The path was given without its final slash and gains one, matching the key under which the
    // listing is stored.
    EXPECT_EQ(dir.path(), "/data/");
    auto all = ReadAll(dir);
    // Two generated dots and three real entries; with the server's own dots kept it would be
    // seven.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].Name(), ".");
    EXPECT_EQ(all[0].attributes, kAttrDirectory);
    EXPECT_EQ(all[1].Name(), "..");
    EXPECT_EQ(all[2].Name(), "pub");
    EXPECT_EQ(all[3].Name(), "late.txt");
    EXPECT_EQ(all[4].Name(), "old.txt");
}

// A name the daemon cannot give back exactly is left out, never shortened
// into another: a CR inside it, a LF that breaks a CR LF line in two, a
// line too long to keep whole.
TEST(FtpDirectory, NamesThatCannotBeKeptWholeAreLeftOut) {
    FakeListingHost host;
    // The name alone is as long as the longest line kept, so the whole line is certain to exceed
    // the limit.
    const std::string longName(FtpDirectory::kMaxLine, 'n');
    host.SetListing("/h/",
                    "-rw-r--r--   1 u g 5 Jan 16 18:53 cr\rname.txt\r\n"
                    "-rw-r--r--   1 u g 5 Jan 16 18:53 lf\nname.txt\r\n"
                    "-rw-r--r--   1 u g 5 Jan 16 18:53 " + longName + "\r\n"
                    "-rw-r--r--   1 u g 5 Jan 16 18:53  kept.txt\r\n");
    auto dir = MakeFtpDirectory(host, "/h/", true);
    auto all = ReadAll(*dir);
    ASSERT_EQ(all.size(), 1u);
    // Two blanks follow the time in that line. The first separates the fields and the second
    // belongs to the name.
    EXPECT_EQ(all[0].Name(), " kept.txt");
    // A listing whose lines end with a bare LF is read as such.
    host.SetListing("/lf/", "-rw-r--r--   1 u g 5 Jan 16 18:53 a.txt\n-rw-r--r--   1 u g 5 Jan 16 18:53 b.txt\n");
    auto lf = MakeFtpDirectory(host, "/lf/", true);
    auto both = ReadAll(*lf);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].Name(), "b.txt");
}

TEST(FtpDirectory, LeavesOutDotsAtTheRoot) {
    FakeListingHost host;
    host.SetListing("/", kUnixListing);
    // The last argument leaves the dots out. The server's dots in the listing are dropped here as
    // well, leaving three entries.
    auto dirPtr = MakeFtpDirectory(host, "/", true);
    FtpDirectory& dir = *dirPtr;
    auto all = ReadAll(dir);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].Name(), "pub");
}

TEST(FtpDirectory, YearFromTheClockAndTheYearBefore) {
    FakeListingHost host;
    host.SetListing("/d/", kUnixListing);
    auto dirPtr = MakeFtpDirectory(host, "/d/", true);
    FtpDirectory& dir = *dirPtr;
    // Fixes the clock at March 2024, so the guessed years do not depend on the day the test runs.
    dir.SetClock(2024, 3);
    auto all = ReadAll(dir);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(FatYear(all[0].writeDate), 2024);  // January is before March
    EXPECT_EQ(FatDay(all[0].writeDate), 16);
    EXPECT_EQ(FatHours(all[0].writeTime), 18);
    EXPECT_EQ(FatMinutes(all[0].writeTime), 53);
    EXPECT_EQ(FatYear(all[1].writeDate), 2023);  // November lies after March
    EXPECT_EQ(FatYear(all[2].writeDate), 1998);
    // A line that shows a year has no room for a time, so the time is 0.
    EXPECT_EQ(all[2].writeTime, 0);
    EXPECT_EQ(all[1].size, 1234u);
    EXPECT_EQ(all[1].allocatedSize, 1234u);
}

TEST(FtpDirectory, MissingListingGivesOnlyDots) {
    FakeListingHost host;
    auto dirPtr = MakeFtpDirectory(host, "/nowhere/", false);
    FtpDirectory& dir = *dirPtr;
    auto all = ReadAll(dir);
    // A listing that cannot be opened is not an error for the walk: the dots still come, and only
    // the cache tells that the listing is incomplete.
    ASSERT_EQ(all.size(), 2u);
    ASSERT_TRUE(dir.cache());
    EXPECT_EQ(dir.cache()->complete.load(), DirCache::kIncomplete);
}

TEST(FtpDirectory, LfOnlyAndNulEndedListings) {
    FakeListingHost host;
    host.SetListing("/lf/", "-rw-r--r-- 1 a b 1 Jan 1 2000 one\n-rw-r--r-- 1 a b 2 Jan 1 2000 two\n");
    // The length of 15 is two entries of 7 bytes and the NUL. Without it the string would end
    // before the NUL and the case would not be tested. Lines that begin with byte 1 become
    // directories.
    host.SetListing("/nul/", std::string("\x01hostA\r\x01hostB\r\0", 15));
    auto lfPtr = MakeFtpDirectory(host, "/lf/", true);
    FtpDirectory& lf = *lfPtr;
    EXPECT_EQ(ReadAll(lf).size(), 2u);
    auto nulPtr = MakeFtpDirectory(host, "/nul/", true);
    FtpDirectory& nul = *nulPtr;
    auto all = ReadAll(nul);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].Name(), "hostB");
    EXPECT_TRUE(all[1].IsDirectory());
}

TEST(FtpDirectory, OverlongLineIsCutAndItsRestDropped) {
    FakeListingHost host;
    // The fields come first and the name alone fills kMaxLine, so the cut falls inside the name.
    // The remainder must not be taken for a line of its own.
    std::string line = "-rw-r--r-- 1 a b 1 Jan 1 2000 " + std::string(FtpDirectory::kMaxLine, 'x');
    host.SetListing("/l/", line + "\r\n-rw-r--r-- 1 a b 2 Jan 1 2000 next\r\n");
    auto dirPtr = MakeFtpDirectory(host, "/l/", true);
    FtpDirectory& dir = *dirPtr;
    auto all = ReadAll(dir);
    ASSERT_EQ(all.size(), 1u);  // the cut name is longer than 255: no entry
    EXPECT_EQ(all[0].Name(), "next");
}

TEST(FtpDirectory, GetByteWalksTheText) {
    FakeListingHost host;
    host.SetListing("/b/", "ab");
    auto dirPtr = MakeFtpDirectory(host, "/b/", true);
    FtpDirectory& dir = *dirPtr;
    char c = 0;
    EXPECT_EQ(dir.GetByte(c), 1);
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(dir.GetByte(c), 1);
    EXPECT_EQ(c, 'b');
    // The end is -1 and not 0, so that it differs from the 1 given for a byte.
    EXPECT_EQ(dir.GetByte(c), -1);
}

TEST(FtpDirectory, HtmlHostsUseTheHtmlFormat) {
    FakeListingHost host;
    host.SetKind(ListingKind::Html);
    host.SetListing("/h/",
                    "<HTML><BODY>\n<A HREF=\"../\">Parent Directory</A>\n<A HREF=\"sub/\">sub/</A> Jan 16 18:53\n"
                    "<A HREF=\"f.txt\">f.txt</A> Jan 16 2001 42\n</BODY></HTML>\n");
    auto dirPtr = MakeFtpDirectory(host, "/h/", true);
    FtpDirectory& dir = *dirPtr;
    auto all = ReadAll(dir);
    // The link to the parent and the lines without a link give no entries. The final slash in
    // "sub/" marks a directory and is not part of its name.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Name(), "sub");
    EXPECT_TRUE(all[0].IsDirectory());
    EXPECT_EQ(all[1].Name(), "f.txt");
    EXPECT_EQ(all[1].size, 42u);
}

TEST(FindFileInfo, FindsExactNamesAndAnswersNotFound) {
    FakeListingHost host;
    host.SetListing("/", "-rw-r--r-- 1 a b 77 Jan 1 2000 Top.TXT\r\n-rw-r--r-- 1 a b 5 Jan 1 2000 top.txt\r\n");
    host.SetListing("/data/", kUnixListing);
    DirEntry entry;
    EXPECT_EQ(FindFileInfo("/Top.TXT", host, entry), 0);
    EXPECT_EQ(entry.size, 77u);
    EXPECT_EQ(FindFileInfo("/top.txt", host, entry), 0);  // names that differ in case are two files
    EXPECT_EQ(entry.size, 5u);
    // 2 is the answer for a path not found. There is no fallback to a name that differs only in
    // case, even though two such names exist.
    EXPECT_EQ(FindFileInfo("/TOP.TXT", host, entry), 2);
    EXPECT_EQ(FindFileInfo("/data/pub", host, entry), 0);
    EXPECT_TRUE(entry.IsDirectory());
    EXPECT_EQ(FindFileInfo("/data/missing", host, entry), 2);
}

TEST(FindFileInfo, RootIsADirectoryAtOnce) {
    FakeListingHost host;
    DirEntry entry;
    EXPECT_EQ(FindFileInfo("/", host, entry), 0);
    EXPECT_TRUE(entry.IsDirectory());
    // The root appears in no listing of its own, so the answer has to come without opening one.
    EXPECT_EQ(host.opens.load(), 0);
}

}  // namespace

namespace {

TEST(FtpDirectory, ListingObjectsAreRegisteredWhileTheyLive) {
    FakeListingHost host;
    host.SetListing("/r/", "x\r\n");
    // Counts are compared with those from before, as other objects in the process may be
    // registered too.
    int directoriesBefore = Registry(kTypeFtpDirectory).GetCount();
    int cachesBefore = Registry(kTypeDirCache).GetCount();
    {
        auto dir = MakeFtpDirectory(host, "/r/", true);
        EXPECT_EQ(Registry(kTypeFtpDirectory).GetCount(), directoriesBefore + 1);
        EXPECT_EQ(Registry(kTypeDirCache).GetCount(), cachesBefore + 1);
        EXPECT_STREQ(dir->GetName(), "FTP Directory");
        EXPECT_STREQ(dir->cache()->GetName(), "Directory cache");
    }
    // Only the directory count is checked, because the cache came from the host's cache list,
    // which may hold it longer than the directory does.
    EXPECT_EQ(Registry(kTypeFtpDirectory).GetCount(), directoriesBefore);
    host.caches.Shutdown();
}

TEST(FtpDirectory, TracesTheWalk) {
    // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
    char dirTemplate[] = "/tmp/listing_trace_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string log = std::string(dirTemplate) + "/trace.log";
    FakeListingHost host;
    host.SetListing("/t/", "total 1\r\n-rw-r--r-- 1 a b 5 Jan 16 18:53 f\r\n");
    SetTraceToStdout(false);
    SetTraceLog(log, "", 0);
    // Must follow the creation of the host, whose constructor sets the level to 0.
    SetTraceLevel(1);
    {
        auto dir = MakeFtpDirectory(host, "/t/", false);
        DirEntry entry;
        while (dir->NextEntry(entry) == 0) {
        }
    }
    // Tracing is turned off and the log file detached before the file is read back, which also
    // keeps later tests out of it.
    SetTraceLevel(0);
    SetTraceLog("", "", 0);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Default entry: '.'"), std::string::npos);
    EXPECT_NE(text.find("Type detected: 0(ls -a)"), std::string::npos);
    EXPECT_NE(text.find("String not known"), std::string::npos);
    EXPECT_NE(text.find("Dir entry: name=f size=5 attr=0000"), std::string::npos);
    std::filesystem::remove_all(dirTemplate);
}

}  // namespace

namespace {

TEST(FindFileInfo, EveryEntryOfALongListingFromOneWalk) {
    FakeListingHost host;
    std::string text;
    // Each file's size equals its number, so a lookup that lands on a wrong line shows up as a
    // wrong size.
    for (int i = 0; i < 2000; ++i)
        text += "-rw-r--r-- 1 a b " + std::to_string(i) + " Jan 1 2000 file" + std::to_string(i) + "\r\n";
    text += "-rw-r--r-- 1 a b 1 Jan 1 2000 file7\r\n";  // the first of equal names wins
    host.SetListing("/long/", text);
    // A step of 97 takes samples from 0 to 1940, spread over the whole listing, without looking up
    // all 2000 names.
    for (int i = 0; i < 2000; i += 97) {
        DirEntry entry;
        ASSERT_EQ(FindFileInfo("/long/file" + std::to_string(i), host, entry), 0);
        EXPECT_EQ(entry.size, uint64_t(i));
    }
    DirEntry seven;
    ASSERT_EQ(FindFileInfo("/long/file7", host, seven), 0);
    // The second "file7" at the end has size 1, so 7 proves that the first line was used.
    EXPECT_EQ(seven.size, 7u);
    host.caches.WaitForRefreshes();
}

}  // namespace
