// Port printing byte by byte: lines per page, margins, tabs, the &-macros,
// hex rows, the time stamp, ranges, the last byte of a file, Cancel, and a
// reader that fails.
#include "shared/print/PortPrinting.h"
#include <gtest/gtest.h>
#include <cstring>

using namespace tarncore::print;

namespace {

// Collects what a PortStream delivers in memory, so that a test can compare it byte for byte. A
// negative failAfter means no limit; otherwise it is the largest total the sink accepts.
class StringSink : public PortSink {
public:
    bool Write(std::string_view bytes) override {
        // A write that would pass the limit is refused whole and leaves data unchanged. With
        // failAfter 10 and 8 bytes stored, 4 more make 12, so none of the 4 is kept.
        if (failAfter >= 0 && LONG(data.size() + bytes.size()) > failAfter) return false;
        data += bytes;
        return true;
    }
    std::string data;
    LONG failAfter = -1;
};

// Validation runs here, before a test changes fields. Values set later, such as a page of 2 lines
// or a tab size of 0, reach the printing functions as they are.
PrintSettings Plain() {
    PrintSettings s{};
    s.pageSize = 60;
    s.tabSize = 8;
    ValidatePrintSettings(&s);
    return s;
}

PortFile FileOf(const std::string& text) { return PortFile{{text.begin(), text.end()}}; }

// tm counts years from 1900 and months from 0, so 99 and 2 mean March 1999. The weekday is set by
// hand, since no mktime call derives it; 3 is Wednesday.
std::tm March3rd1999() {
    std::tm t{};
    t.tm_year = 99;
    t.tm_mon = 2;
    t.tm_mday = 3;
    t.tm_wday = 3;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    return t;
}

// Both ends are included: Lines(1, 10) gives ten lines, each ended by a bare line feed.
std::string Lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// Prints one file with a fixed time, no progress callbacks and a stop flag that stays false. The
// stream lives in an inner block, so it has been destroyed, with whatever it still had to deliver,
// before the sink's data is returned.
std::string Print(const PrintSettings& s, const std::string& text, PortFileResult* result = nullptr,
                  const std::string& path = "/tmp/file.txt") {
    StringSink sink;
    std::atomic<bool> stop{false};
    {
        PortStream out(sink);
        PortFileResult r = PrintPortFile(s, path, FileOf(text), true, out, March3rd1999(), stop, {});
        if (result) *result = r;
    }
    return sink.data;
}

TEST(PortPrinting, LinesPerPageFollowMarginsAndExtraLines) {
    PrintSettings s = Plain();
    s.portTopMargin = 3;
    s.portBottomMargin = 3;
    s.pageNumbers = 1;
    s.timeStamp = 1;
    std::strcpy(s.header, "Head");
    // The margins take 3 + 3 lines, the header 1, the page number 2 (itself and an empty line) and
    // the footer with the time stamp 1: 60 - 10 = 50.
    EXPECT_EQ(PortLinesPerPage(s), 50);
    s.pageSize = 6;
    // Here the same 10 lines exceed the page of 6, and the count stops at 1 instead of going
    // negative.
    EXPECT_EQ(PortLinesPerPage(s), 1);
}

TEST(PortPrinting, APageIsHeaderMarginsLinesPageNumberAndFooter) {
    PrintSettings s = Plain();
    s.pageSize = 8;
    s.portTopMargin = 1;
    s.portBottomMargin = 1;
    s.pageNumbers = 1;
    s.timeStamp = 1;
    std::strcpy(s.footer, "Foot");
    std::strcpy(s.header, "Head &P");
    // 8 lines less two margins of 1, the header, the two page number lines and the footer leave 2
    // for text, so three lines of text need a second page.
    ASSERT_EQ(PortLinesPerPage(s), 2);
    PortFileResult r;
    std::string out = Print(s, "one\ntwo\nthree\n", &r);
    // A one-digit page number stands at column 40.
    std::string page1 = "Head" + std::string(36, ' ') + "1\r\n" + "\r\n" + "one\r\ntwo\r\n" + "\r\n" +
                        std::string(40, ' ') + "1\r\n\r\n" + "Wed Mar 03, 1999 - 14:05:09 - Foot\r\n";
    // The second page has one line of text. An empty line takes the place of the missing one,
    // which keeps the page number and footer at the same height as on page 1.
    std::string page2 = "Head" + std::string(36, ' ') + "2\r\n" + "\r\n" + "three\r\n\r\n" + "\r\n" +
                        std::string(40, ' ') + "2\r\n\r\n" + "Wed Mar 03, 1999 - 14:05:09 - Foot\r\n";
    EXPECT_EQ(out, page1 + page2);
    EXPECT_EQ(r.pagesPrinted, 2);
}

TEST(PortPrinting, TheTimeStampTemplate) {
    EXPECT_EQ(PortTimeStamp(March3rd1999()), "Wed Mar 03, 1999 - 14:05:09");
    PrintSettings s = Plain();
    std::strcpy(s.footer, "only");
    // Without the time stamp the footer is its text alone. With a stamp and no text there is no
    // trailing " - "; that separator appears when both are present, as in the page test above.
    EXPECT_EQ(PortFooterLine(s, March3rd1999()), "only");
    s.timeStamp = 1;
    s.footer[0] = 0;
    EXPECT_EQ(PortFooterLine(s, March3rd1999()), "Wed Mar 03, 1999 - 14:05:09");
}

TEST(PortPrinting, MacrosExpand) {
    // The number ends in the same column whatever its length: 39 spaces before "12", 40 before a
    // single digit. With &p and a left margin of 50 it follows its text directly, and the margin
    // is not written. &e gives the escape byte, &F a form feed and &L a line break; &N, &q and a
    // lone & at the end leave nothing behind.
    struct Case {
        const char* text;
        LONG page, leftMargin;
        std::string expect;
    } cases[] = {
        {"&P", 12, 0, std::string(39, ' ') + "12\r\n"},
        {"Page &p", 12, 50, "Page 12\r\n"},
        {"&e&F", 0, 0, "\x1B\f\r\n"},
        {"a&Lb", 0, 0, "a\r\nb\r\n"},
        {"x&Ny&qz&", 0, 0, "xyz\r\n"},
    };
    for (const Case& c : cases) {
        PrintSettings s = Plain();
        s.portLeftMargin = c.leftMargin;
        StringSink sink;
        {
            PortStream out(sink);
            WritePortMacroLine(out, s, c.text, c.page);
        }
        EXPECT_EQ(sink.data, c.expect) << c.text;
    }
}

TEST(PortPrinting, LinesExpandTabsAndDropTheRightMargin) {
    // A tab moves to the next multiple of the tab size: "a" fills column 0, so 7 spaces bring "b"
    // to column 8. With tab size 0 it becomes one space. The right margin cuts characters off the
    // end: 11 - 5 leaves the 6 of "Hello ", and "Hi", shorter than 5, leaves an empty line. The
    // left margin is written even for an empty line, and a carriage return in the file is not
    // doubled.
    struct Case {
        const char* text;
        LONG tab, left, right;
        std::string expect;
    } cases[] = {
        {"a\tb\n", 8, 0, 0, "a       b\r\n"},
        {"a\tb\n", 0, 0, 0, "a b\r\n"},
        {"Hello World\n", 8, 0, 5, "Hello \r\n"},
        {"Hi\n", 8, 0, 5, "\r\n"},
        {"\n", 8, 3, 0, "   \r\n"},
        {"dos\r\n", 8, 0, 0, "dos\r\n"},
    };
    for (const Case& c : cases) {
        PrintSettings s = Plain();
        s.tabSize = c.tab;
        s.portLeftMargin = c.left;
        s.portRightMargin = c.right;
        PortFile f = FileOf(c.text);
        StringSink sink;
        LONG next;
        {
            PortStream out(sink);
            next = PrintPortLine(s, f, out, 0, f.Size());
        }
        EXPECT_EQ(sink.data, c.expect) << c.text;
        // The return value is the offset at which the next line starts. Each text here is a single
        // line, so that is the end of the file.
        EXPECT_EQ(next, f.Size());
    }
}

TEST(PortPrinting, CrLfAndLfFilesPrintTheSame) {
    PrintSettings s = Plain();
    s.pageSize = 5;
    EXPECT_EQ(Print(s, "a\r\n\r\nb\r\n"), Print(s, "a\n\nb\n"));
}

TEST(PortPrinting, HexRows) {
    PrintSettings s = Plain();
    s.hexMode = 1;
    s.pageSize = 2;
    // 20 bytes make one full row of 16 and one of 4. The escape \x01 ends before the "x", which is
    // no hex digit.
    std::string bytes = "ABCDEFGHIJKLMNOP\x01xyz";
    std::string out = Print(s, bytes);
    std::string row1 = "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50    ABCDEFGHIJKLMNOP\r\n";
    // The 12 absent bytes are filled with 3 spaces each, so the text column starts at 16 * 3 + 3 =
    // 51 as in the full row. The fourth space after the filling is the byte 01, which is shown as
    // a blank.
    std::string row2 = "01 78 79 7a " + std::string(12 * 3, ' ') + "    xyz\r\n";
    EXPECT_EQ(out, row1 + row2);
}

TEST(PortPrinting, TheLastByteOfAFileIsPrinted) {
    PrintSettings s = Plain();
    s.pageSize = 3;
    // The text has no line feed at its end, yet its last line is printed and ended like the
    // others; two empty lines then fill the page of three.
    EXPECT_EQ(Print(s, "x"), "x\r\n\r\n\r\n");
    EXPECT_EQ(Print(s, "ab\nc"), "ab\r\nc\r\n\r\n");
}

TEST(PortPrinting, RangesOfPagesAndLines) {
    PrintSettings s = Plain();
    s.pageSize = 2;
    s.rangeFile = 0;
    s.rangePages = 1;
    s.startPage = 2;
    s.endPage = 3;
    PortFileResult r;
    EXPECT_EQ(Print(s, Lines(1, 10), &r), "line 3\r\nline 4\r\nline 5\r\nline 6\r\n");
    EXPECT_EQ(r.pagesPrinted, 2);
    s.startPage = 9;
    s.endPage = 9;
    EXPECT_EQ(Print(s, Lines(1, 10), &r), "");  // beyond the end: nothing
    s = Plain();
    s.pageSize = 10;
    s.rangeFile = 0;
    s.rangeLines = 1;
    s.startLine = 4;
    s.endLine = 5;
    std::string out = Print(s, Lines(1, 10));
    EXPECT_EQ(out.substr(0, 16), "line 4\r\nline 5\r\n");
    // Two lines of 8 bytes are followed by eight empty ones of 2 bytes each. The lines before the
    // range take no room on the page.
    EXPECT_EQ(out.size(), 16u + 8 * 2);  // the page is filled with empty lines
}

TEST(PortPrinting, TheFileNameHeaderAndAnInitialisationText) {
    PrintSettings s = Plain();
    s.pageSize = 2;
    s.useFileName = 1;
    std::strcpy(s.printerInit, "&e@");
    // The initialisation text goes through the macros, gets its own line end and comes before the
    // header. It does not count towards the page, whose 2 lines are the file name and the text.
    EXPECT_EQ(Print(s, "text\n", nullptr, "/home/u/a.txt"), "\x1B@\r\n/home/u/a.txt\r\ntext\r\n");
}

TEST(PortPrinting, StopEndsBeforeTheNextPage) {
    PrintSettings s = Plain();
    s.pageSize = 2;
    StringSink sink;
    std::atomic<bool> stop{false};
    LONG pages = 0;
    PortProgress progress;
    // The status callback serves as a page counter, so the flag is raised while page 2 is under
    // way. The flag is looked at between pages, which lets that page finish and keeps page 3 from
    // starting.
    progress.status = [&](const std::string&) {
        if (++pages == 2) stop = true;  // Cancel during page 2
    };
    std::string done;
    progress.done = [&](const std::string& text) { done = text; };
    PortFileResult r;
    {
        PortStream out(sink);
        r = PrintPortFile(s, "f", FileOf(Lines(1, 10)), true, out, March3rd1999(), stop, progress);
    }
    EXPECT_EQ(r.pagesPrinted, 2);  // page 2 is completed
    EXPECT_EQ(sink.data, "line 1\r\nline 2\r\nline 3\r\nline 4\r\n");
    EXPECT_EQ(done, "Printed 2 of 6 page(s).");
}

TEST(PortPrinting, AFailedWriteEndsTheFile) {
    PrintSettings s = Plain();
    s.pageSize = 2;
    StringSink sink;
    sink.failAfter = 10;
    std::atomic<bool> stop{false};
    PortFileResult r;
    {
        PortStream out(sink);
        r = PrintPortFile(s, "f", FileOf(Lines(1, 10)), true, out, March3rd1999(), stop, {});
    }
    EXPECT_TRUE(r.writeFailed);
    // A failure shows when the stream hands its bytes to the sink, which can be later than the
    // page that produced them, so up to one page may have been counted.
    EXPECT_LE(r.pagesPrinted, 1);
    EXPECT_EQ(sink.data, "");
}

TEST(PortPrinting, CountFileLinesCountsLineFeeds) {
    // Line feeds are counted, not lines: the "c" after the last one adds nothing. The second
    // argument limits the bytes looked at, so 2 covers "a\n" and gives 1, and a limit beyond the
    // end of an empty file gives 0.
    EXPECT_EQ(CountFileLines(FileOf("a\nb\nc"), 5), 2);
    EXPECT_EQ(CountFileLines(FileOf("a\nb\nc"), 2), 1);
    EXPECT_EQ(CountFileLines(FileOf(""), 10), 0);
}

}  // namespace

#include "shared/print/PrintJobs.h"
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Gives each test a directory of its own for its files and devices. The tests point LPT1 at a path
// through TW_LPT1, which is unset afterwards so that the next test does not inherit it.
class PortJobs : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/tw-portjob-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        ::unsetenv("TW_LPT1");
        std::filesystem::remove_all(dir_);
    }
    std::string File(const std::string& name, const std::string& text) {
        std::string path = dir_ + "/" + name;
        // Binary mode keeps the bytes as given. The temporary stream closes at the end of this
        // statement, so the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string dir_;
};

TEST_F(PortJobs, FilesGoToThePortDeviceByteForByte) {
    // An empty regular file stands in for the port device, which lets the test read back what was
    // sent.
    std::string device = File("lp0", "");
    ::setenv("TW_LPT1", device.c_str(), 1);
    PortJob job;
    job.settings = Plain();
    job.settings.pageSize = 3;
    std::strcpy(job.settings.port, "LPT1");
    job.files = {File("a.txt", "one\ttwo\n"), File("b.txt", "x")};
    std::vector<std::string> boxes;
    LONG pages = RunPortJob(job, March3rd1999(), {}, [&](const std::string& t, const std::string&) { boxes.push_back(t); });
    // Each file starts a page of its own, so two short files make two pages, both filled up to
    // three lines.
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(boxes.empty());
    std::ifstream in(device, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "one     two\r\n\r\n\r\nx\r\n\r\n\r\n");
}

TEST_F(PortJobs, AFifoReaderGetsTheJob) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("TW_LPT1", fifo.c_str(), 1);
    // Opening the read end with O_NONBLOCK succeeds at once; without it the call would wait for a
    // writer that this thread has yet to open.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    PortJob job;
    job.settings = Plain();
    std::strcpy(job.settings.port, "LPT1");
    std::string lines;
    for (int i = 0; i < 5000; ++i) lines += "line " + std::to_string(i) + "\n";
    job.files = {File("big.txt", lines)};
    // A writer of the test's own keeps the FIFO open until the job is done,
    // so that the reader sees its end only after the job's last byte.
    int keepOpen = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // A write end opened with O_NONBLOCK fails when there is no reader, so the reader had to be
    // opened first.
    ASSERT_GE(keepOpen, 0);
    ::fcntl(reader, F_SETFL, 0);
    // The reader's flags are cleared by now, so a read waits for data. Left non-blocking, a read
    // from the empty FIFO would return -1 and end the loop before the job had written anything.
    std::string received;
    // The FIFO is emptied while the job writes, so the job cannot stall on a full pipe.
    std::thread drain([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(reader, buffer, sizeof buffer)) > 0) received.append(buffer, size_t(n));
    });
    LONG pages = RunPortJob(job, March3rd1999(), {}, nullptr);
    ::close(keepOpen);
    // The drain ends when read returns 0, which needs every write end closed. Joining before
    // keepOpen is closed would wait forever.
    drain.join();
    ::close(reader);
    // 83 full pages hold 4980 lines, and the remaining 20 go on page 84.
    EXPECT_EQ(pages, 5000 / 60 + 1);
    EXPECT_NE(received.find("line 4999\r\n"), std::string::npos);
    // The first line feed comes directly after the first carriage return, so line ends reach the
    // reader as CR LF pairs.
    EXPECT_EQ(received.find('\n') - 1, received.find('\r'));
}

TEST_F(PortJobs, APortOrFileThatCannotOpenGetsItsBox) {
    std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("TW_LPT1", fifo.c_str(), 1);  // nobody reads it
    PortJob job;
    job.settings = Plain();
    std::strcpy(job.settings.port, "LPT1");
    std::string file = File("a.txt", "text\n");
    job.files = {file};
    std::vector<std::string> boxes;
    auto box = [&](const std::string& t, const std::string& title) { boxes.push_back(title + ": " + t); };
    // With no reader on the FIFO the port cannot be opened: the job returns 0 pages and shows one
    // box that names the port and the file.
    EXPECT_EQ(RunPortJob(job, March3rd1999(), {}, box), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Print error: Could not open printer port LPT1\n\n" + file);
    // A file that cannot be read gets its own text.
    std::string device = File("lp0", "");
    ::setenv("TW_LPT1", device.c_str(), 1);
    // The port now opens, so the box can come only from the absent file.
    job.files = {dir_ + "/absent.txt"};
    boxes.clear();
    RunPortJob(job, March3rd1999(), {}, box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Print error: Failed to open " + dir_ + "/absent.txt for printing.");
    // A port field that names no parallel port is never opened as a file.
    std::strcpy(job.settings.port, "Lase");
    job.files = {file};
    boxes.clear();
    RunPortJob(job, March3rd1999(), {}, box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Could not open printer port Lase"), std::string::npos);
}

}  // namespace
