#include "FtpDirectory.h"

#include "FakeListingHost.h"

#include <gtest/gtest.h>

#include <vector>

using namespace skiffd;

namespace {

std::vector<DirEntry> ReadAll(FtpDirectory& dir) {
    std::vector<DirEntry> all;
    DirEntry entry;
    while (dir.NextEntry(entry) == 0) all.push_back(entry);
    return all;
}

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
    FtpDirectory dir(host, "/data", false);
    EXPECT_EQ(dir.path(), "/data/");
    auto all = ReadAll(dir);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].Name(), ".");
    EXPECT_EQ(all[0].attributes, kAttrDirectory);
    EXPECT_EQ(all[1].Name(), "..");
    EXPECT_EQ(all[2].Name(), "pub");
    EXPECT_EQ(all[3].Name(), "late.txt");
    EXPECT_EQ(all[4].Name(), "old.txt");
}

TEST(FtpDirectory, LeavesOutDotsAtTheRoot) {
    FakeListingHost host;
    host.SetListing("/", kUnixListing);
    FtpDirectory dir(host, "/", true);
    auto all = ReadAll(dir);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].Name(), "pub");
}

TEST(FtpDirectory, YearFromTheClockAndTheYearBefore) {
    FakeListingHost host;
    host.SetListing("/d/", kUnixListing);
    FtpDirectory dir(host, "/d/", true);
    dir.SetClock(2024, 3);
    auto all = ReadAll(dir);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(FatYear(all[0].writeDate), 2024);  // January is before March
    EXPECT_EQ(FatDay(all[0].writeDate), 16);
    EXPECT_EQ(FatHours(all[0].writeTime), 18);
    EXPECT_EQ(FatMinutes(all[0].writeTime), 53);
    EXPECT_EQ(FatYear(all[1].writeDate), 2023);  // November lies after March
    EXPECT_EQ(FatYear(all[2].writeDate), 1998);
    EXPECT_EQ(all[2].writeTime, 0);
    EXPECT_EQ(all[1].size, 1234u);
    EXPECT_EQ(all[1].allocatedSize, 1234u);
}

TEST(FtpDirectory, MissingListingGivesOnlyDots) {
    FakeListingHost host;
    FtpDirectory dir(host, "/nowhere/", false);
    auto all = ReadAll(dir);
    ASSERT_EQ(all.size(), 2u);
    ASSERT_TRUE(dir.cache());
    EXPECT_EQ(dir.cache()->complete.load(), DirCache::kIncomplete);
}

TEST(FtpDirectory, LfOnlyAndNulEndedListings) {
    FakeListingHost host;
    host.SetListing("/lf/", "-rw-r--r-- 1 a b 1 Jan 1 2000 one\n-rw-r--r-- 1 a b 2 Jan 1 2000 two\n");
    host.SetListing("/nul/", std::string("\x01hostA\r\x01hostB\r\0", 15));
    FtpDirectory lf(host, "/lf/", true);
    EXPECT_EQ(ReadAll(lf).size(), 2u);
    FtpDirectory nul(host, "/nul/", true);
    auto all = ReadAll(nul);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].Name(), "hostB");
    EXPECT_TRUE(all[1].IsDirectory());
}

TEST(FtpDirectory, OverlongLineIsCutAndItsRestDropped) {
    FakeListingHost host;
    std::string line = "-rw-r--r-- 1 a b 1 Jan 1 2000 " + std::string(FtpDirectory::kMaxLine, 'x');
    host.SetListing("/l/", line + "\r\n-rw-r--r-- 1 a b 2 Jan 1 2000 next\r\n");
    FtpDirectory dir(host, "/l/", true);
    auto all = ReadAll(dir);
    ASSERT_EQ(all.size(), 1u);  // the cut name is longer than 255: no entry
    EXPECT_EQ(all[0].Name(), "next");
}

TEST(FtpDirectory, GetByteWalksTheText) {
    FakeListingHost host;
    host.SetListing("/b/", "ab");
    FtpDirectory dir(host, "/b/", true);
    char c = 0;
    EXPECT_EQ(dir.GetByte(c), 1);
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(dir.GetByte(c), 1);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(dir.GetByte(c), -1);
}

TEST(FtpDirectory, HtmlHostsUseTheHtmlFormat) {
    FakeListingHost host;
    host.SetKind(ListingKind::Html);
    host.SetListing("/h/",
                    "<HTML><BODY>\n<A HREF=\"../\">Parent Directory</A>\n<A HREF=\"sub/\">sub/</A> Jan 16 18:53\n"
                    "<A HREF=\"f.txt\">f.txt</A> Jan 16 2001 42\n</BODY></HTML>\n");
    FtpDirectory dir(host, "/h/", true);
    auto all = ReadAll(dir);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Name(), "sub");
    EXPECT_TRUE(all[0].IsDirectory());
    EXPECT_EQ(all[1].Name(), "f.txt");
    EXPECT_EQ(all[1].size, 42u);
}

TEST(FindFileInfo, FindsIgnoringCaseAndAnswersNotFound) {
    FakeListingHost host;
    host.SetListing("/", "-rw-r--r-- 1 a b 77 Jan 1 2000 Top.TXT\r\n");
    host.SetListing("/data/", kUnixListing);
    DirEntry entry;
    EXPECT_EQ(FindFileInfo("/top.txt", host, entry), 0);
    EXPECT_EQ(entry.size, 77u);
    EXPECT_EQ(FindFileInfo("/data/PUB", host, entry), 0);
    EXPECT_TRUE(entry.IsDirectory());
    EXPECT_EQ(FindFileInfo("/data/missing", host, entry), 2);
}

TEST(FindFileInfo, RootIsADirectoryAtOnce) {
    FakeListingHost host;
    DirEntry entry;
    EXPECT_EQ(FindFileInfo("/", host, entry), 0);
    EXPECT_TRUE(entry.IsDirectory());
    EXPECT_EQ(host.opens.load(), 0);
}

}  // namespace
