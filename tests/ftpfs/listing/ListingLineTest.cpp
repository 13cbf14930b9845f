// Real-looking lines of every listing layout, as the servers print them.
#include "ftpfs/listing/ListingParser.h"

#include <gtest/gtest.h>

#include <string>

using namespace skiffd;

namespace {

// One line of a listing and the fields the parser must read from it. For a refused line only the
// acceptance and the format are compared, so the other values in such a row are fillers.
struct LineCase {
    // Serves twice: as the message when the acceptance differs and, with other characters turned
    // into underscores, as the test's name. Descriptions that differ only in punctuation would
    // collide, because test names must be unique.
    const char* what;
    // Html and SimpleList tell the parser what to expect. With Lines it must recognise the layout
    // from the line itself, be it ls, OS/2, MS or a line that begins with byte 1.
    ListingKind kind;
    // Given without its line end, as the parser takes one line at a time. The sub-host line is
    // written as two joined literals because the "f" of "ftp" is a hex digit and would otherwise
    // become part of the \x01 escape.
    const char* line;
    bool accepted;
    // Compared for refused lines as well: "total 24" gives no entry but still counts as an ls
    // line.
    ListingFormat format;
    // With -1 the subtype is not compared at all, so an ls row may use it too, as the one with
    // leading blanks after a year does.
    int subtype;  // -1: not an ls line
    // The name after clean-up: a symlink ends before " -> ", "my%20file" and "a&amp;b.txt" are
    // decoded, and "sub/inner.txt" keeps only its last part.
    const char* name;
    // Must be 64 bits wide, as some rows exceed 4 GB. A "k" in an HTML row means 1024 bytes, so
    // 12k is 12288. Device lines print two numbers such as "1,   3" in place of a size and give 0.
    uint64_t size;
    // A bit mask with 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 directory and 0x20 archive.
    // "HRS" therefore gives 0x07, and an ls group named "AH" gives 0x22.
    uint16_t attributes;
    // Two-digit years are widened: 99 becomes 1999, and 00 and 01 become 2000 and 2001. An ls line
    // that prints a time instead of a year leaves 0, which FtpDirectory later fills in from its
    // clock.
    int year;  // 0: none in the line
    // Month and day are 1, not 0, when the line has no date, so they stay valid for a FAT date.
    // Hours are on the 24-hour clock: 03:34PM is 15, 12:05PM stays 12 and 12:05AM becomes 0.
    int month, day, hours, minutes;
};

// Rows are grouped by layout, and several pairs pin down where two layouts part. After an ls time
// exactly one blank is a separator, so a second one belongs to the name, while the Novell and OS/2
// rows skip the whole run of blanks. The HTML rows refuse links to other hosts and targets whose
// decoded name holds a slash, a backslash or a line end. The parent link is accepted here as "..";
// leaving it out is up to the directory walk.
const LineCase kCases[] = {
    // ls -a, standard
    {"standard dir with time", ListingKind::Lines, "drwxr-xr-x   2 ftp      ftp           512 Jan 16 18:53 pub", true,
     ListingFormat::LsA, 0, "pub", 512, 0x10, 0, 1, 16, 18, 53},
    {"standard dir with year", ListingKind::Lines, "drwxr-xr-x   2 ftp      ftp           512 Jan 16  1998 pub", true,
     ListingFormat::LsA, 0, "pub", 512, 0x10, 1998, 1, 16, 0, 0},
    {"standard file, lower-case month", ListingKind::Lines, "-rw-r--r--   1 owner    staff        1234 dec  5 09:07 notes.txt",
     true, ListingFormat::LsA, 0, "notes.txt", 1234, 0, 0, 12, 5, 9, 7},
    {"name with blanks", ListingKind::Lines, "-rw-r--r--   1 owner    staff          10 Mar  3  2021 my  file .txt",
     true, ListingFormat::LsA, 0, "my  file .txt", 10, 0, 2021, 3, 3, 0, 0},
    // pyftpdlib and vsftpd: one blank after the time, the year padded to its
    // width; a leading blank is the name's own.
    {"leading blank after a time", ListingKind::Lines, "-rw-r--r--   1 test     test           13 Jan 16 18:53  lead.txt",
     true, ListingFormat::LsA, 0, " lead.txt", 13, 0, 0, 1, 16, 18, 53},
    {"leading blanks after a year", ListingKind::Lines, "-rw-r--r--    1 0        0              13 Jan 16  1998   two.txt",
     true, ListingFormat::LsA, -1, "  two.txt", 13, 0, 1998, 1, 16, 0, 0},  // a numeric group reads as IPS
    {"symlink cut at the arrow", ListingKind::Lines, "lrwxrwxrwx   1 owner    staff           7 Feb  1 10:00 cur -> current",
     true, ListingFormat::LsA, 0, "cur", 7, 0, 0, 2, 1, 10, 0},
    {"size over 4 GB", ListingKind::Lines, "-rw-r--r--   1 owner    staff  5368709120 Jul 14  2020 disk.img", true,
     ListingFormat::LsA, 0, "disk.img", 5368709120ull, 0, 2020, 7, 14, 0, 0},
    {"8-digit size", ListingKind::Lines, "-rw-r--r--   1 owner    staff    12345678 Jul 14  2020 big.bin", true,
     ListingFormat::LsA, 0, "big.bin", 12345678, 0, 2020, 7, 14, 0, 0},
    {"character device", ListingKind::Lines, "crw-rw-rw-   1 root     root       1,   3 Jan 16 18:53 null", true,
     ListingFormat::LsA, 0, "null", 0, 0, 0, 1, 16, 18, 53},
    {"block device, compact numbers", ListingKind::Lines, "brw-rw----   1 root     disk       8,0 Apr  2  2019 sda", true,
     ListingFormat::LsA, 0, "sda", 0, 0, 2019, 4, 2, 0, 0},
    {"total line", ListingKind::Lines, "total 24", false, ListingFormat::LsA, 0, "", 0, 0, 0, 1, 1, 0, 0},
    {"group letters set attributes", ListingKind::Lines, "-rw-r--r--   1 owner    AH             99 Jan 16 18:53 hidden",
     true, ListingFormat::LsA, 0, "hidden", 99, 0x22, 0, 1, 16, 18, 53},
    // IPS: numeric group, or no group at all
    {"numeric uid and gid", ListingKind::Lines, "-rw-r--r--   1 1000     1000         4096 Oct 31 23:59 data", true,
     ListingFormat::LsA, 5, "data", 4096, 0, 0, 10, 31, 23, 59},
    {"missing group", ListingKind::Lines, "-rw-r--r--   1 owner         4096 Oct 31  2001 data", true,
     ListingFormat::LsA, 5, "data", 4096, 0, 2001, 10, 31, 0, 0},
    {"numeric gid device", ListingKind::Lines, "crw-rw-rw-   1 0        0          1,   5 Jan 16 18:53 zero", true,
     ListingFormat::LsA, 5, "zero", 0, 0, 0, 1, 16, 18, 53},
    // AIX: month and day in one word; AIX-2: day before the month
    {"AIX", ListingKind::Lines, "-rw-r--r--   1 owner    staff         300 05-17  14:20 aix.txt", true,
     ListingFormat::LsA, 1, "aix.txt", 300, 0, 0, 5, 17, 14, 20},
    {"AIX-2", ListingKind::Lines, "-rw-r--r--   1 owner    staff         300 17 May  1999 aix2.txt", true,
     ListingFormat::LsA, 4, "aix2.txt", 300, 0, 1999, 5, 17, 0, 0},
    // Novell
    {"Novell with links", ListingKind::Lines, "-[RWCEAFMS]  1 supervisor  214059 Oct 20 15:27 cx.exe", true,
     ListingFormat::LsA, 2, "cx.exe", 214059, 0, 0, 10, 20, 15, 27},
    {"Novell directory, split rights word", ListingKind::Lines, "d [R----F--] supervisor            512       Jan 16 18:53    login",
     true, ListingFormat::LsA, 2, "login", 512, 0x10, 0, 1, 16, 18, 53},
    // HP-UX: no owner and group
    {"HP UX", ListingKind::Lines, "-rw-r--r--   2048 Sep 12 12:34 hp.dat", true, ListingFormat::LsA, 3, "hp.dat", 2048, 0, 0,
     9, 12, 12, 34},
    // OS/2 ftpd
    {"OS/2 file with archive", ListingKind::Lines, "                1234      A          05-17-99   13:40  CONFIG.SYS", true,
     ListingFormat::Os2Ftpd, -1, "CONFIG.SYS", 1234, 0x20, 1999, 5, 17, 13, 40},
    {"OS/2 directory", ListingKind::Lines, "                   0           DIR   02-03-04   08:05  OS2", true,
     ListingFormat::Os2Ftpd, -1, "OS2", 0, 0x10, 2004, 2, 3, 8, 5},
    {"OS/2 no attribute word, blanks in name", ListingKind::Lines, "                  77               12-31-98   23:59  Read Me.txt",
     true, ListingFormat::Os2Ftpd, -1, "Read Me.txt", 77, 0, 1998, 12, 31, 23, 59},
    {"OS/2 hidden read-only system", ListingKind::Lines, "                 512      HRS        01-01-00   00:00  ibmbio.com",
     true, ListingFormat::Os2Ftpd, -1, "ibmbio.com", 512, 0x07, 2000, 1, 1, 0, 0},
    // MS FTP server
    {"MS directory PM", ListingKind::Lines, "02-21-01  03:34PM       <DIR>          Program Files", true,
     ListingFormat::MsFtp, -1, "Program Files", 0, 0x10, 2001, 2, 21, 15, 34},
    {"MS file noon", ListingKind::Lines, "11-05-99  12:05PM                 1024 autoexec.bat", true, ListingFormat::MsFtp, -1,
     "autoexec.bat", 1024, 0, 1999, 11, 5, 12, 5},
    {"MS file midnight", ListingKind::Lines, "11-05-99  12:05AM                 1024 late.log", true, ListingFormat::MsFtp, -1,
     "late.log", 1024, 0, 1999, 11, 5, 0, 5},
    {"MS empty file stays a file", ListingKind::Lines, "06-30-21  09:00AM                    0 empty.txt", true,
     ListingFormat::MsFtp, -1, "empty.txt", 0, 0, 2021, 6, 30, 9, 0},
    {"MS four-digit year", ListingKind::Lines, "06-30-2021  09:00AM                 5 y4.txt", true, ListingFormat::MsFtp, -1,
     "y4.txt", 5, 0, 2021, 6, 30, 9, 0},
    {"MS large file", ListingKind::Lines, "01-02-23  10:10AM           6442450944 dvd.iso", true, ListingFormat::MsFtp, -1,
     "dvd.iso", 6442450944ull, 0, 2023, 1, 2, 10, 10},
    // META root
    {"META sub-host", ListingKind::Lines, "\x01" "ftp.example.org", true, ListingFormat::MetaDir, -1, "ftp.example.org", 0,
     0x10, 0, 1, 1, 0, 0},
    // HTML from a proxy
    {"HTML directory", ListingKind::Html,
     "<A HREF=\"pub/\"><IMG border=\"0\" SRC=\"/icons/dir.gif\"></A> <A HREF=\"pub/\">pub</A> Jan 16 18:53", true,
     ListingFormat::Html, -1, "pub", 0, 0x10, 0, 1, 16, 18, 53},
    {"HTML file in K", ListingKind::Html, "<a href=\"readme.txt\">readme.txt</a> . . . . Mar 04  2019     12k", true,
     ListingFormat::Html, -1, "readme.txt", 12 * 1024, 0, 2019, 3, 4, 0, 0},
    {"HTML squid file row", ListingKind::Html,
     "<tr class=\"entry\"><td class=\"icon\"><a href=\"big.dat\"><img border=\"0\" "
     "src=\"/squid-internal-static/icons/silk/bullet_red.png\" alt=\"[FILE]\"></a></td><td class=\"filename\">"
     "<a href=\"big.dat\">big.dat</a></td><td class=\"date\">Dec 19 05:21</td><td class=\"size\">   2930k</td>"
     "<td class=\"actions\"><a href=\"big.dat;type=a\"><img border=\"0\" src=\"/x.png\" alt=\"[VIEW]\"></a></td></tr>",
     true, ListingFormat::Html, -1, "big.dat", 2930 * 1024, 0, 0, 12, 19, 5, 21},
    {"HTML squid directory row", ListingKind::Html,
     "<tr class=\"entry\"><td class=\"icon\"><a href=\"sub/\"><img border=\"0\" src=\"/folder.png\" "
     "alt=\"[DIR] \"></a></td><td class=\"filename\"><a href=\"sub/\">sub</a></td><td class=\"date\">Jan  2  2020"
     "</td><td class=\"size\"></td><td class=\"actions\"></td></tr>",
     true, ListingFormat::Html, -1, "sub", 0, 0x10, 2020, 1, 2, 0, 0},
    {"HTML squid encoded name", ListingKind::Html,
     "<tr class=\"entry\"><td class=\"icon\"><a href=\"with%20blank.bin\"><img alt=\"[FILE]\"></a></td>"
     "<td class=\"filename\"><a href=\"with%20blank.bin\">with blank.bin</a></td><td class=\"date\">Dec 19 05:21"
     "</td><td class=\"size\">      5k</td></tr>",
     true, ListingFormat::Html, -1, "with blank.bin", 5 * 1024, 0, 0, 12, 19, 5, 21},
    {"HTML squid parent row", ListingKind::Html,
     "<th nowrap=\"nowrap\"><a href=\"../\">Parent Directory</a> (<a href=\"/\">Root Directory</a>)</th>", true,
     ListingFormat::Html, -1, "..", 0, 0x10, 0, 1, 1, 0, 0},
    {"HTML squid title link", ListingKind::Html,
     "<h2>Directory: <a href=\"ftp://test@127.0.0.1:21/\">ftp://test@127.0.0.1:21/</a>/</h2>", false,
     ListingFormat::Html, -1, "", 0, 0, 0, 1, 1, 0, 0},
    {"HTML entity in the target", ListingKind::Html, "<a href=\"a&amp;b.txt\">a&amp;b.txt</a> Jan 16 2001 7", true,
     ListingFormat::Html, -1, "a&b.txt", 7, 0, 2001, 1, 16, 0, 0},
    {"HTML plain byte count", ListingKind::Html, "<A HREF=\"a.bin\">a.bin</A> Dec 24 2020 1234", true, ListingFormat::Html,
     -1, "a.bin", 1234, 0, 2020, 12, 24, 0, 0},
    {"HTML month in the name", ListingKind::Html, "<A HREF=\"janet.txt\">janet.txt</A> Aug 01 2010 5", true,
     ListingFormat::Html, -1, "janet.txt", 5, 0, 2010, 8, 1, 0, 0},
    {"HTML encoded blank", ListingKind::Html, "<A HREF=\"my%20file\">my file</A>", true, ListingFormat::Html, -1, "my file",
     0, 0, 0, 1, 1, 0, 0},
    {"HTML no link", ListingKind::Html, "<H2>FTP Directory: ftp://host/</H2>", false, ListingFormat::Html, -1, "", 0, 0, 0,
     1, 1, 0, 0},
    {"HTML link to another host", ListingKind::Html, "<A HREF=\"http://other/x\">x</A>", false, ListingFormat::Html, -1,
     "", 0, 0, 0, 1, 1, 0, 0},
    {"HTML encoded slash", ListingKind::Html, "<A HREF=\"a%2Fb\">a/b</A>", false, ListingFormat::Html, -1, "", 0, 0, 0, 1,
     1, 0, 0},
    {"HTML encoded backslash", ListingKind::Html, "<A HREF=\"a%5Cb\">a</A>", false, ListingFormat::Html, -1, "", 0, 0, 0,
     1, 1, 0, 0},
    {"HTML encoded newline", ListingKind::Html, "<A HREF=\"a%0D%0Ab\">a</A>", false, ListingFormat::Html, -1, "", 0, 0, 0,
     1, 1, 0, 0},
    // NLST
    {"simple list", ListingKind::SimpleList, "file name.txt", true, ListingFormat::SimpleList, -1, "file name.txt", 0, 0,
     0, 1, 1, 0, 0},
    {"simple list with a path", ListingKind::SimpleList, "sub/inner.txt", true, ListingFormat::SimpleList, -1,
     "inner.txt", 0, 0, 0, 1, 1, 0, 0},
};

// Needs no members, as the row from the table carries all a test has to know.
class ListingLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ListingLineTest, ReadsTheFields) {
    const LineCase& c = GetParam();
    // No checkCwd is set, so the parser has no way to ask about the symlink row, which is expected
    // to come out as a plain file.
    ListingContext context;
    context.kind = c.kind;
    ListingFields fields;
    // Stops the test when the acceptance is wrong, since comparing the fields after that would
    // only add misleading failures.
    ASSERT_EQ(ParseListingLine(c.line, context, fields), c.accepted) << c.what;
    EXPECT_EQ(fields.format, c.format);
    // The format is checked before this return, so refused rows still test the detection of the
    // layout.
    if (!c.accepted) return;
    if (c.subtype >= 0) {
        EXPECT_EQ(int(fields.subtype), c.subtype);
    }
    EXPECT_EQ(fields.name, c.name);
    EXPECT_EQ(fields.size, c.size);
    EXPECT_EQ(fields.attributes, c.attributes);
    EXPECT_EQ(fields.year, c.year);
    EXPECT_EQ(fields.month, c.month);
    EXPECT_EQ(fields.day, c.day);
    EXPECT_EQ(fields.hours, c.hours);
    EXPECT_EQ(fields.minutes, c.minutes);
}

// Makes test names from the descriptions, as the test framework takes only letters, digits and
// underscores: "OS/2 directory" becomes "OS_2_directory".
std::string CaseName(const ::testing::TestParamInfo<LineCase>& info) {
    std::string name;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (const char* p = info.param.what; *p; ++p) name.push_back(isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

// Makes a separate test of each row, so one failing layout does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(Formats, ListingLineTest, ::testing::ValuesIn(kCases), CaseName);

TEST(ListingLine, AllocatedSizeOnlyForLsAndOs2) {
    ListingContext context;
    // The same object is used for the three lines. The 0 expected last follows a 77, so it also
    // proves that the parser resets the field and leaves nothing over from the line before.
    ListingFields fields;
    ASSERT_TRUE(ParseListingLine("-rw-r--r-- 1 a b 77 Jan 1 2000 f", context, fields));
    EXPECT_EQ(fields.allocatedSize, 77u);
    // The leading blanks and the attribute word before the date make this an OS/2 line. The line
    // below has its date first and a time with AM, which makes it an MS line.
    ASSERT_TRUE(ParseListingLine("   77 A 01-01-00 00:00 f", context, fields));
    EXPECT_EQ(fields.allocatedSize, 77u);
    ASSERT_TRUE(ParseListingLine("01-01-00  01:00AM  77 f", context, fields));
    EXPECT_EQ(fields.allocatedSize, 0u);
}

// An ls line does not tell what a symlink points to, so the parser asks the server whether it can
// change into it. 250 is the FTP reply for success and 550 the one for refusal.
TEST(ListingLine, SymlinkIsDirectoryOnlyWhenCwdWorks) {
    ListingContext context;
    context.directory = "/pub/";
    std::string asked;
    int answer = 250;
    // Captures by reference, so the test can read the path that was asked for and change the
    // answer between the two calls.
    context.checkCwd = [&](const std::string& path) {
        asked = path;
        return answer;
    };
    ListingFields fields;
    ASSERT_TRUE(ParseListingLine("lrwxrwxrwx 1 o g 7 Feb 1 10:00 cur -> current", context, fields));
    // The question uses the directory and the link's own name, already cut before the arrow, and
    // not the target "current".
    EXPECT_EQ(asked, "/pub/cur");
    EXPECT_EQ(fields.attributes & 0x10, 0x10);
    answer = 550;
    // The same line is read into the same fields again, so the directory bit left by the first
    // call has to be cleared.
    ASSERT_TRUE(ParseListingLine("lrwxrwxrwx 1 o g 7 Feb 1 10:00 cur -> current", context, fields));
    EXPECT_EQ(fields.attributes & 0x10, 0);
}

// The arrow is a separator only in a line that starts with "l". In a plain file it is part of the
// name, and cutting it would name a file that does not exist.
TEST(ListingLine, ArrowInAPlainFileNameStays) {
    ListingContext context;
    ListingFields fields;
    ASSERT_TRUE(ParseListingLine("-rw-r--r-- 1 o g 7 Feb 1 10:00 a -> b", context, fields));
    EXPECT_EQ(fields.name, "a -> b");
}

// A simple list prints names and nothing else, so the answer to checkCwd is the only source for
// the directory attribute.
TEST(ListingLine, SimpleListAsksWhetherADirectory) {
    ListingContext context;
    context.kind = ListingKind::SimpleList;
    context.directory = "/x/";
    // Compares the full path, so the test also fails if the parser asks with the bare name and
    // leaves out the directory.
    context.checkCwd = [](const std::string& path) { return path == "/x/sub" ? 250 : 550; };
    ListingFields fields;
    ASSERT_TRUE(ParseListingLine("sub", context, fields));
    EXPECT_EQ(fields.attributes, 0x10);
    ASSERT_TRUE(ParseListingLine("file", context, fields));
    EXPECT_EQ(fields.attributes, 0);
}

TEST(ListingLine, NamesTooLongOrWithControlsAreSkipped) {
    ListingContext context;
    ListingFields fields;
    // One character more than the 255 a DirEntry can hold. The line is refused rather than
    // shortened, and dropping one character below is enough to have it accepted.
    std::string longName(256, 'n');
    EXPECT_FALSE(ParseListingLine("-rw-r--r-- 1 o g 7 Feb 1 10:00 " + longName, context, fields));
    EXPECT_TRUE(ParseListingLine("-rw-r--r-- 1 o g 7 Feb 1 10:00 " + longName.substr(1), context, fields));
    // The literal is split because "b" is a hex digit and would be read as part of the \x1b
    // escape. The name is "a", the escape character and "b", and the control character alone makes
    // the parser refuse it.
    EXPECT_FALSE(ParseListingLine(std::string("-rw-r--r-- 1 o g 7 Feb 1 10:00 a\x1b" "b"), context, fields));
}

}  // namespace
