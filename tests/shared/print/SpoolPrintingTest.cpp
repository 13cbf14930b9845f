// Spooled printing: the layout on a form, hex rows, and whole jobs on a
// real cupsd whose queue keeps the PDF as sent (pages read back with
// pdfinfo, text with pdftotext).
#include "tests/os2/spl/support/CupsTestServer.h"
#include "tests/support/MissingPeer.h"
#include "shared/print/SpoolPrinting.h"
#include "os2/pmspl.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace tarncore::print;
namespace fs = std::filesystem;

namespace {

// Pure calculations come first and whole jobs after them: layout, time stamp, hex rows and
// document names are called directly and need no server. The SpoolJobs fixture fills job_ and
// callbacks_ in SetUp; a test then adjusts them and calls Spool, which hands both to SpoolFiles
// with a fixed time. Output waits for the resulting job and turns the PDF written by the queue
// into a page count and text. Messages and the question about non-text files pass through the
// callbacks, so answer_ must be set before Spool runs.
TEST(SpoolLayout, AnA4FormWithMillimetreMargins) {
    HCINFO form{};
    form.cx = 210;
    form.cy = 297;
    form.xLeftClip = 5;
    form.yBottomClip = 5;
    form.xRightClip = 205;
    form.yTopClip = 292;
    // The order is left, right, top, bottom, in millimetres here because inches is false.
    double margins[4] = {12, 12, 19, 12};
    bool inches = false;
    PrintSettings s{};
    const LONG MB = 300;
    SpoolLayout l = LayOut(form, margins, &inches, s, false, false, MB);
    // The results use 57 units to the millimetre: the 5 mm that the form cannot print on each side
    // give 5 * 57 = 285.
    EXPECT_EQ(l.Ul, 285);
    EXPECT_EQ(l.Ub, 285);
    EXPECT_EQ(l.Ur, 285);
    EXPECT_EQ(l.Ut, 285);
    EXPECT_EQ(l.L, 684);
    EXPECT_EQ(l.T, 1083);
    // Positions count from the printable area, not the paper's edge, so the unprintable part comes
    // off the margin: 684 - 285 = 399.
    EXPECT_EQ(l.xOff, 399);
    // The text width is the paper less both margins, 210 * 57 - 2 * 684 = 10602. The height below
    // is the printable one, 297 * 57 - 2 * 285 = 16359.
    EXPECT_EQ(l.TW, 10602);
    EXPECT_EQ(l.PH, 16359);
    EXPECT_EQ(l.bottomY, 399);
    // From the printable height go MB and the top margin's printable part, 1083 - 285 = 798.
    EXPECT_EQ(l.topY, 16359 - MB - 798);
    EXPECT_EQ(l.pageNumberPoint.x, 10602 / 2 + 399);
    // A top margin of 0 takes the form's unprintable margins for all four.
    double none[4] = {1, 1, 0, 1};
    bool inInches = true;
    SpoolLayout z = LayOut(form, none, &inInches, s, true, true, MB);
    // The clip margins are in millimetres, so the call must also switch the caller's unit flag, or
    // the 5 written into the array would be read as inches.
    EXPECT_FALSE(inInches);
    EXPECT_EQ(none[0], 5);
    EXPECT_EQ(none[2], 5);
    EXPECT_EQ(z.xOff, 0);
    EXPECT_EQ(z.bottomY, 285);  // a footer: the bottom margin
}

TEST(SpoolTimeStamp, TheTimeIsInTheNationalFormat) {
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so 99 and 2 mean March 1999. The weekday
    // is set by hand as 3, Wednesday.
    when.tm_year = 99, when.tm_mon = 2, when.tm_mday = 3, when.tm_wday = 3;
    when.tm_hour = 14, when.tm_min = 5, when.tm_sec = 9;
    // Without an AppData the time has 24 hours, colons and leading zeros.
    EXPECT_EQ(SpoolTimeStamp(when, nullptr), "Wed Mar 03, 1999 - 14:05:09");
    auto app = std::make_unique<AppData>();
    std::strcpy(app->szTimeSep, ".");
    app->fLeadingZero = 0;
    EXPECT_EQ(SpoolTimeStamp(when, app.get()), "Wed Mar 03, 1999 - 14.05.09");
    // In 12-hour form 14 becomes 2, and with fLeadingZero at 0 it stays one digit. Hours 0 and 12,
    // tried next, both show as 12 and differ only in AM or PM.
    app->f12Hour = 1;
    std::strcpy(app->szAM, "AM");
    std::strcpy(app->szPM, "PM");
    EXPECT_EQ(SpoolTimeStamp(when, app.get()), "Wed Mar 03, 1999 - 2.05.09 PM");
    when.tm_hour = 0;
    app->fLeadingZero = 1;
    EXPECT_EQ(SpoolTimeStamp(when, app.get()), "Wed Mar 03, 1999 - 12.05.09 AM");
    when.tm_hour = 12;
    EXPECT_EQ(SpoolTimeStamp(when, app.get()), "Wed Mar 03, 1999 - 12.05.09 PM");
    // Texts that fill their fields are read within them.
    std::memcpy(app->szPM, "pmX", 3);
    // Neither copy brings a terminator, so the reader has to stop at the field's size: both colons
    // and all of "pmX" must appear, and nothing after them.
    std::memcpy(app->szTimeSep, "::", 2);
    EXPECT_EQ(SpoolTimeStamp(when, app.get()), "Wed Mar 03, 1999 - 12::05::09 pmX");
}

TEST(SpoolLayout, HexRowsAndDocumentNames) {
    const unsigned char bytes[20] = {'A', 'B', 0, 1, 0x7f, 'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'q', 'r', 's', 't'};
    std::string title = HexListingTitle();
    EXPECT_EQ(title.size(), 78u);
    // Offset 16 of 20 bytes leaves four for this row. The missing ones show as 00 in the hex
    // columns but as blanks in the text column, and the row keeps the title's 78 characters so
    // that the columns line up.
    std::string row = HexListingRow(bytes, 20, 16);
    EXPECT_EQ(row.size(), 78u);
    EXPECT_EQ(row.substr(0, 9), "0000010 |");
    EXPECT_EQ(row.substr(9, 24), "71 72 73 74 00 00 00 00|");
    EXPECT_EQ(row.substr(row.size() - 18), "|qrst            |");
    EXPECT_EQ(DocumentName({"/home/u/report.txt"}), "report.txt");
    // A long name is cut to 40 characters after its folder is removed.
    EXPECT_EQ(DocumentName({"/a/" + std::string(60, 'n')}), std::string(40, 'n'));
    // The empty name is not counted, which gives 2 and not 3.
    EXPECT_EQ(DocumentName({"/a/1", "", "/a/2"}), "Multiple files [2]");
}

class SpoolJobs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server_ = cupstest::CupsTestServer::Start(&why);
        if (!server_) TW_SKIP_WITHOUT_PEER() << why;
        ASSERT_TRUE(server_->AddFileQueue("Office", "Office laser", &out_)) << server_->LogTail();
        dir_ = server_->Folder() + "/files";
        fs::create_directories(dir_);
        job_.settings.endPage = 9999;
        job_.settings.endLine = 99999;
        job_.settings.rangeFile = 1;
        job_.settings.unitsMm = 1;
        double margins[4] = {12, 12, 19, 12};
        // The margins travel in the job itself, apart from those in its settings, in the order
        // left, right, top, bottom.
        std::memcpy(job_.margins, margins, sizeof margins);
        for (PrnFont* f : {&job_.textFont, &job_.headerFont}) {
            std::strcpy(f->faceName, "DejaVu Sans Mono");
            f->decipoints = 100;
            f->points = 10;
        }
        job_.queueName = "Office";
        job_.driverName = "CUPS.Generic";
        job_.printerDescription = "Office laser";
        job_.copiesParam = "COP=1";
        // The callbacks capture the fixture and read its members when called, so a test can change
        // answer_ between two jobs. Warnings are collected one to a line, while info_ keeps just
        // the latest text.
        callbacks_.info = [this](const std::string& t) { info_ = t; };
        callbacks_.warning = [this](const std::string& t) { warnings_ += t + "\n"; };
        callbacks_.nonText = [this](const std::string&) { return answer_; };
    }
    // The content is written in binary so that zero bytes and line ends arrive unchanged. The
    // temporary stream closes at the end of its statement, so the file is complete before the path
    // is returned.
    std::string File(const std::string& name, const std::string& content) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string Lines(int n) {
        std::string text;
        for (int i = 1; i <= n; ++i) text += "Line number " + std::to_string(i) + " of the file\n";
        return text;
    }
    SpoolResult Spool() {
        // A fixed time makes the printed stamp predictable: Wed Mar 03, 1999 - 14:05:09.
        std::tm now{};
        now.tm_year = 99, now.tm_mon = 2, now.tm_mday = 3, now.tm_wday = 3, now.tm_hour = 14, now.tm_min = 5,
        now.tm_sec = 9;
        return SpoolFiles(job_, callbacks_, now);
    }
    // The job's PDF as the queue got it: pages and text.
    bool Output(int job, int* pages, std::string* text) {
        // The queue writes its file while the job runs, so the PDF must not be read before the
        // wait ends. A job that ends in a state other than 9 gives false and leaves both results
        // untouched.
        cupstest::JobInfo info = server_->WaitForJob(job);
        if (info.state != 9) return false;
        std::string pdf = server_->Folder() + "/out/job.pdf";
        // Overwriting is needed because some tests read two jobs in turn through the same copy.
        fs::copy_file(out_, pdf, fs::copy_options::overwrite_existing);
        std::string out;
        if (cupstest::RunProgram({"pdfinfo", pdf}, &out) != 0) return false;
        std::smatch m;
        if (!std::regex_search(out, m, std::regex("Pages: +([0-9]+)"))) return false;
        *pages = std::stoi(m[1]);
        // With -layout a line number stays on the row of its text, which the searches for "00042
        // Line number 42" rely on. The final "-" sends the text to standard output, where it is
        // captured.
        return cupstest::RunProgram({"pdftotext", "-layout", pdf, "-"}, text) == 0;
    }

    std::unique_ptr<cupstest::CupsTestServer> server_;
    std::string out_, dir_, info_, warnings_;
    SpoolJob job_;
    SpoolCallbacks callbacks_;
    NonTextAnswer answer_ = NonTextAnswer::Hex;
};

TEST_F(SpoolJobs, TwoFilesMakeOneJobWithHeadersFootersAndNumbers) {
    job_.settings.lineNumbers = 1;
    job_.settings.pageNumbers = 1;
    job_.settings.timeStamp = 1;
    job_.settings.useFileName = 1;
    std::strcpy(job_.settings.footer, "Confidential");
    // The second file has no line end after its last line, which must still be printed and
    // numbered. Its numbers start again at 1, hence 00002 for that line.
    job_.files = {File("first.txt", Lines(100)), File("second.txt", "short\nlast line without end")};
    SpoolResult r = Spool();
    ASSERT_TRUE(r.spooled) << warnings_;
    ASSERT_GT(r.jobNumber, 0);
    // The message names the printer by its description, "Office laser", not by the queue name
    // "Office".
    EXPECT_EQ(info_, "Print job " + std::to_string(r.jobNumber) + " has been spooled to Office laser.");
    int pages = 0;
    std::string text;
    ASSERT_TRUE(Output(r.jobNumber, &pages, &text)) << server_->LogTail();
    // 100 lines of 10 points on A4 with these margins take two pages; the
    // second file starts a page of its own.
    EXPECT_EQ(pages, 3) << text;
    EXPECT_EQ(r.pagesPrinted, 3);
    EXPECT_NE(text.find("00042 Line number 42 of the file"), std::string::npos) << text;
    EXPECT_NE(text.find("00100 Line number 100 of the file"), std::string::npos);
    EXPECT_NE(text.find(dir_ + "/first.txt"), std::string::npos);
    EXPECT_NE(text.find(dir_ + "/second.txt"), std::string::npos);
    EXPECT_NE(text.find("00002 last line without end"), std::string::npos);
    EXPECT_NE(text.find("Wed Mar 03, 1999 - 14:05:09 - Confidential"), std::string::npos);
    cupstest::JobInfo info = server_->WaitForJob(r.jobNumber);
    EXPECT_EQ(info.title, "Multiple files [2]");
}

TEST_F(SpoolJobs, APageRangeDrawsOnlyItsPages) {
    job_.settings.rangeFile = 0;
    job_.settings.rangePages = 1;
    job_.settings.startPage = 2;
    job_.settings.endPage = 3;
    job_.settings.pageNumbers = 1;
    job_.files = {File("five.txt", Lines(290))};  // five pages
    SpoolResult r = Spool();
    ASSERT_TRUE(r.spooled);
    int pages = 0;
    std::string text;
    ASSERT_TRUE(Output(r.jobNumber, &pages, &text));
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(text.find("Line number 1 of"), std::string::npos);
    EXPECT_EQ(text.find("Line number 290 of"), std::string::npos);
}

TEST_F(SpoolJobs, LongLinesWrapAtSpacesOrAreCut) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
    words += "\n";
    job_.files = {File("long.txt", words)};
    job_.settings.wrapLines = 1;
    SpoolResult r = Spool();
    ASSERT_TRUE(r.spooled);
    int pages = 0;
    std::string text;
    ASSERT_TRUE(Output(r.jobNumber, &pages, &text));
    EXPECT_NE(text.find("word39"), std::string::npos) << text;  // the whole line, wrapped
    std::string firstLine = text.substr(0, text.find('\n'));
    EXPECT_NE(firstLine.back(), 'w');  // broken at a space, not inside a word
    // Without wrap the line is cut at the text width.
    std::ofstream(out_, std::ios::trunc).flush();
    // The queue's file was emptied first, so the first job's PDF cannot pass for the result of
    // this second run.
    job_.settings.wrapLines = 0;
    r = Spool();
    ASSERT_TRUE(Output(r.jobNumber, &pages, &text));
    EXPECT_NE(text.find("word0"), std::string::npos);
    EXPECT_EQ(text.find("word39"), std::string::npos);
}

TEST_F(SpoolJobs, NonTextFilesAreListedInHexOrSkipped) {
    // The literal is split after \x7f because the E of ELF is a hex digit and would join the
    // escape. The length 14 is given because the text would otherwise end at its first zero byte.
    std::string binary("\x7f" "ELF\0\0\0\0binary", 14);
    job_.files = {File("a.bin", binary), File("empty.txt", ""), File("b.txt", "plain text\n")};
    answer_ = NonTextAnswer::Hex;
    SpoolResult r = Spool();
    ASSERT_TRUE(r.spooled);
    int pages = 0;
    std::string text;
    ASSERT_TRUE(Output(r.jobNumber, &pages, &text));
    EXPECT_NE(text.find("_Offset_"), std::string::npos) << text;
    EXPECT_NE(text.find("0000000 |7f 45 4c 46 00 00 00 00|"), std::string::npos) << text;
    EXPECT_NE(text.find("plain text"), std::string::npos);  // the empty file did not stop the job
    // One page is the hex listing and one the plain text; the empty file adds none.
    EXPECT_EQ(pages, 2);
    // No: the binary file is skipped, the rest still printed.
    std::ofstream(out_, std::ios::trunc).flush();
    answer_ = NonTextAnswer::Skip;
    // job_ is used again from the first run, so hexMode is set to 0 to let the answer Skip decide.
    job_.settings.hexMode = 0;
    r = Spool();
    ASSERT_TRUE(r.spooled);
    ASSERT_TRUE(Output(r.jobNumber, &pages, &text));
    EXPECT_EQ(text.find("_Offset_"), std::string::npos);
    EXPECT_EQ(pages, 1);
}

TEST_F(SpoolJobs, ANulByteEndsItsLineButNotTheFile) {
    std::string text = Lines(30);  // more than the 1024 bytes the text test reads
    text += "before the zero";
    // The zero is added as a single character; as a string literal it would count as empty and add
    // nothing.
    text += '\0';
    text += "after the zero\n";
    job_.files = {File("nul.txt", text)};
    SpoolResult r = Spool();
    ASSERT_TRUE(r.spooled);
    int pages = 0;
    std::string out;
    ASSERT_TRUE(Output(r.jobNumber, &pages, &out));
    EXPECT_NE(out.find("before the zero"), std::string::npos);
    EXPECT_NE(out.find("after the zero"), std::string::npos) << out;
}

TEST_F(SpoolJobs, CancelAtTheQuestionSendsNoJob) {
    // The text file comes first, so the question arises with printable content already ahead of
    // it, and Stop must still leave the queue without a job.
    job_.files = {File("a.txt", "text\n"), File("b.bin", std::string("\0\0x", 3))};
    answer_ = NonTextAnswer::Stop;
    SpoolResult r = Spool();
    EXPECT_FALSE(r.spooled);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(server_->Jobs().empty());
}

TEST_F(SpoolJobs, AMissingFileIsReportedAndTheOthersPrint) {
    // The first path is built without File, so nothing exists there. The warning has to name it in
    // full, and the job goes on to the next file.
    job_.files = {dir_ + "/absent.txt", File("here.txt", "here\n")};
    SpoolResult r = Spool();
    ASSERT_TRUE(r.spooled);
    EXPECT_NE(warnings_.find("Failed to open " + dir_ + "/absent.txt for printing."), std::string::npos);
    int pages = 0;
    std::string text;
    ASSERT_TRUE(Output(r.jobNumber, &pages, &text));
    EXPECT_NE(text.find("here"), std::string::npos);
}

TEST_F(SpoolJobs, AQueueThatIsGoneOpensNoContext) {
    job_.queueName = "Gone";
    std::string box;
    // This callback writes to a local string, which is sound because Spool returns before the test
    // ends.
    callbacks_.errorBox = [&](const std::string& text, const std::string&) { box = text; };
    job_.files = {File("a.txt", "text\n")};
    SpoolResult r = Spool();
    EXPECT_FALSE(r.spooled);
    EXPECT_EQ(box, "Printer Device Context could not be opened.");
}

}  // namespace
