// Printer device contexts on a real cupsd: forms from the queue's media,
// job options in the driver data, text drawn in twips into a PDF that
// reaches the queue as one job (title, copies), and documents that never
// end reaching no queue.
#include "tests/os2/spl/support/CupsTestServer.h"
#include "tests/support/MissingPeer.h"
#include "os2/errors.h"
#include "os2/pmspl.h"
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Opens printer contexts through the Dev and Gpi calls and checks the result on the far side, in
// the jobs the server lists and the files its queues write. A test builds driver data naming a
// queue, opens a context and, for text, attaches a presentation space in twips. Info contexts
// serve queries; queued ones carry a document from STARTDOC to ENDDOC, which yields the job
// number. The fixture holds the open handles, so TearDown can release them after a failure too.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PrinterContext : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server_ = cupstest::CupsTestServer::Start(&why);
        if (!server_) TW_SKIP_WITHOUT_PEER() << why;
        // officeOut_ receives the path at which the tests later read what this queue wrote.
        ASSERT_TRUE(server_->AddFileQueue("Office", "Laser in the office", &officeOut_)) << server_->LogTail();
        // This queue exists only where the backend does, so the tests that print to it ask again
        // and skip.
        if (server_->HasPdfBackend()) {
            ASSERT_TRUE(server_->AddPdfQueue("PDF", "PDF files"));
        }
    }
    void TearDown() override {
        // The space goes before the context it is associated with. This also runs after a failed
        // ASSERT; null handles are passed over.
        if (hps_) GpiDestroyPS(hps_);
        if (hdc_) DevCloseDC(hdc_);
    }

    // Driver data naming the queue and, when given, a medium.
    std::vector<char> DriverData(const std::string& queue, const std::string& media = "") {
        // DRIVDATA ends in an area that runs on past the struct, so the struct is laid over a
        // larger buffer and cb counts the whole of it. The zeros also end the device name, of
        // which at most 31 characters are copied.
        std::vector<char> data(600, 0);
        auto* dd = reinterpret_cast<PDRIVDATA>(data.data());
        dd->cb = LONG(data.size());
        std::strncpy(dd->szDeviceName, queue.c_str(), 31);
        // Entries end in a NUL and an empty one closes the list: printer=Office, NUL,
        // media=na_letter_8.5x11in, NUL, NUL. The NUL is added as a char, since appending the
        // literal "\0" would add nothing.
        std::string general = "printer=" + queue + '\0';
        if (!media.empty()) general += "media=" + media + '\0';
        general += '\0';
        std::memcpy(dd->abGeneralData, general.data(), general.size());
        return data;
    }

    HDC Open(LONG type, const std::string& queue, std::vector<char>& driverData, const char* params = "") {
        // DEVOPENSTRUC holds bare pointers. Static strings keep them valid after the return, but
        // the next call overwrites the queue name and the parameters.
        static std::string q, driver = "CUPS", dataType = "PM_Q_STD", comment = "Test document";
        q = queue;
        std::string qp = params;
        static std::string procParams;
        procParams = qp;
        DEVOPENSTRUC dop{};
        dop.pszLogAddress = q.data();
        dop.pszDriverName = driver.data();
        dop.pdriv = driverData.data();
        dop.pszDataType = dataType.data();
        dop.pszComment = comment.data();
        dop.pszQueueProcParams = procParams.data();
        // 7 is the number of DEVOPENSTRUC fields to read, up to and including pszQueueProcParams,
        // which is the seventh. The queue processor name before it stays null.
        return DevOpenDC(0, type, "*", 7, reinterpret_cast<PDEVOPENDATA>(&dop), NULLHANDLE);
    }

    std::vector<HCINFO> Forms(HDC hdc) {
        // Asking for 0 forms returns how many there are; the second call fills the buffer. The
        // std::max below keeps a negative error value from becoming a huge size.
        LONG n = DevQueryHardcopyCaps(hdc, 0, 0, nullptr);
        EXPECT_GT(n, 0);
        std::vector<HCINFO> forms(size_t(std::max<LONG>(n, 0)));
        EXPECT_EQ(DevQueryHardcopyCaps(hdc, 0, n, forms.data()), n);
        return forms;
    }

    // Draws `pages` pages of lines into a started document.
    void DrawPages(HPS hps, HDC hdc, int pages) {
        // SIZEF holds fixed-point numbers with 16 bits of fraction, and a twip is a twentieth of a
        // point, so 200 whole units make the 10 points.
        SIZEF box{MAKEFIXED(200, 0), MAKEFIXED(200, 0)};  // 10 points
        // A failed ASSERT leaves only this function; the caller goes on with its next step.
        ASSERT_TRUE(GpiSetCharBox(hps, &box));
        for (int p = 1; p <= pages; ++p) {
            for (int line = 0; line < 3; ++line) {
                std::string text = "Page " + std::to_string(p) + " line " + std::to_string(line + 1);
                // y counts up from the bottom of the page, so the lines sit at 14000, 13760 and
                // 13520, 12 points apart, half an inch from the left edge.
                POINTL at{720, 14000 - line * 240};
                GpiCharStringAt(hps, &at, LONG(text.size()), text.c_str());
            }
            // Only between pages: ENDDOC finishes the last one, so two pages need one NEWFRAME.
            if (p < pages) {
                ASSERT_EQ(DevEscape(hdc, DEVESC_NEWFRAME, 0, nullptr, nullptr, nullptr), DEV_OK);
            }
        }
    }

    // Prints a whole document and returns its job number, or 0 when no context opens. It uses
    // EXPECT because ASSERT needs a function returning void. The title is taken by value, since
    // DevEscape wants a pointer to non-const bytes.
    int PrintDocument(const std::string& queue, std::string title, int pages, const char* params = "") {
        auto dd = DriverData(queue);
        hdc_ = Open(OD_QUEUED, queue, dd, params);
        EXPECT_NE(hdc_, NULLHANDLE);
        if (!hdc_) return 0;
        // A size of 0 by 0 takes the device's own page size.
        SIZEL size{0, 0};
        hps_ = GpiCreatePS(0, hdc_, &size, PU_TWIPS | GPIA_ASSOC);
        EXPECT_NE(hps_, NULLHANDLE);
        EXPECT_EQ(DevEscape(hdc_, DEVESC_STARTDOC, LONG(title.size()), reinterpret_cast<PBYTE>(title.data()), nullptr,
                            nullptr),
                  DEV_OK);
        DrawPages(hps_, hdc_, pages);
        BYTE job[2] = {};
        LONG jobBytes = 2;
        EXPECT_EQ(DevEscape(hdc_, DEVESC_ENDDOC, 0, nullptr, &jobBytes, job), DEV_OK);
        EXPECT_EQ(jobBytes, 2);
        // The job number comes as two bytes, low one first: 0x2C, 0x01 gives 44 + 256 = 300.
        return job[0] | (job[1] << 8);
    }

    std::unique_ptr<cupstest::CupsTestServer> server_;
    std::string officeOut_;
    // Null means nothing is open. A test that closes a handle itself must clear or replace it, or
    // TearDown would close it again.
    HDC hdc_ = NULLHANDLE;
    HPS hps_ = NULLHANDLE;
};

TEST_F(PrinterContext, FormsComeFromTheQueueWithOneCurrent) {
    auto dd = DriverData("Office");
    hdc_ = Open(OD_INFO, "Office", dd);
    ASSERT_NE(hdc_, NULLHANDLE);
    auto forms = Forms(hdc_);
    int current = 0;
    bool a4 = false;
    for (const HCINFO& f : forms) {
        // Counted over the whole list, so that both no current form and several of them fail
        // below.
        current += (f.flAttributes & HCAPS_CURRENT) ? 1 : 0;
        if (std::string(f.szFormname) == "A4") {
            a4 = true;
            // Form sizes are whole millimetres.
            EXPECT_EQ(f.cx, 210);
            EXPECT_EQ(f.cy, 297);
            EXPECT_LE(f.xLeftClip, f.xRightClip);
            EXPECT_LE(f.yTopClip, 297);
        }
    }
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(a4);
    // A form count of 1 without a buffer is an error, unlike the count of 0 with which Forms asks
    // for the number.
    EXPECT_EQ(DevQueryHardcopyCaps(hdc_, 0, 1, nullptr), DQHC_ERROR);
    EXPECT_EQ(DevEscape(hdc_, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEVESC_ERROR);  // an info context
}

TEST_F(PrinterContext, TheMediumOfTheDriverDataIsTheCurrentForm) {
    auto dd = DriverData("Office", "na_letter_8.5x11in");
    hdc_ = Open(OD_INFO, "Office", dd);
    ASSERT_NE(hdc_, NULLHANDLE);
    for (const HCINFO& f : Forms(hdc_))
        if (f.flAttributes & HCAPS_CURRENT) {
            EXPECT_STREQ(f.szFormname, "Letter");
            // 8.5 inches are 215.9 mm and 11 inches 279.4 mm, rounded to 216 and 279.
            EXPECT_EQ(f.cx, 216);
            EXPECT_EQ(f.cy, 279);
        }
    // A medium the queue does not offer falls back to its default.
    DevCloseDC(hdc_);
    auto odd = DriverData("Office", "no_such_medium");
    hdc_ = Open(OD_INFO, "Office", odd);
    ASSERT_NE(hdc_, NULLHANDLE);
    int current = 0;
    for (const HCINFO& f : Forms(hdc_)) current += (f.flAttributes & HCAPS_CURRENT) ? 1 : 0;
    EXPECT_EQ(current, 1);
}

TEST_F(PrinterContext, AnUnknownQueueOpensNoContext) {
    auto dd = DriverData("Nowhere");
    // The result is not kept in hdc_, so TearDown has nothing to close.
    EXPECT_EQ(Open(OD_QUEUED, "Nowhere", dd), DEV_ERROR);
}

TEST_F(PrinterContext, PagesBecomeOneJobWithTitleAndCopies) {
    // COP=3 travels in the queue processor parameters and must come out as the job's copies.
    int job = PrintDocument("Office", "Report for tests", 2, "COP=3");
    ASSERT_GT(job, 0);
    // Printing goes on after ENDDOC has returned, so the output is read only once the job has been
    // waited for.
    cupstest::JobInfo info = server_->WaitForJob(job);
    EXPECT_EQ(info.state, 9) << server_->LogTail();
    EXPECT_EQ(info.title, "Report for tests");
    EXPECT_EQ(info.copies, 3);
    std::string pdf = ReadAll(officeOut_);
    ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    std::string pdfPath = server_->Folder() + "/out/check.pdf";
    std::ofstream(pdfPath, std::ios::binary) << pdf;
    std::string out;
    ASSERT_EQ(cupstest::RunProgram({"pdfinfo", pdfPath}, &out), 0) << out;
    // Two pages, not six: the three copies are a property of the job and are not repeated in the
    // PDF.
    EXPECT_NE(out.find("Pages:           2"), std::string::npos) << out;
    // 210 mm / 25.4 * 72 gives 595.276 points, and 297 mm gives 841.89.
    EXPECT_NE(out.find("595.276 x 841.89"), std::string::npos) << out;  // A4
    ASSERT_EQ(cupstest::RunProgram({"pdftotext", "-layout", pdfPath, "-"}, &out), 0);
    EXPECT_NE(out.find("Page 1 line 1"), std::string::npos) << out;
    EXPECT_NE(out.find("Page 2 line 3"), std::string::npos) << out;
}

TEST_F(PrinterContext, TextIsMeasuredInTwipsOfTheCharBox) {
    auto dd = DriverData("Office");
    hdc_ = Open(OD_INFO, "Office", dd);
    ASSERT_NE(hdc_, NULLHANDLE);
    SIZEL size{0, 0};
    hps_ = GpiCreatePS(0, hdc_, &size, PU_TWIPS | GPIA_ASSOC);
    ASSERT_NE(hps_, NULLHANDLE);
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, "DejaVu Sans Mono");
    ASSERT_NE(GpiCreateLogFont(hps_, nullptr, 1, &fat), GPI_ERROR);
    ASSERT_TRUE(GpiSetCharSet(hps_, 1));
    SIZEF box{MAKEFIXED(240, 0), MAKEFIXED(240, 0)};  // 12 points
    ASSERT_TRUE(GpiSetCharBox(hps_, &box));
    POINTL pts[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(hps_, 10, "0123456789", TXTBOX_COUNT, pts));
    // A monospaced face at 12 points: 10 characters about 6 inches / 10 (0.6 em each).
    EXPECT_NEAR(pts[TXTBOX_CONCAT].x, 1440, 40);
    // Ten characters have eleven positions: the start of each and the end of the last, which must
    // agree with the point where the text box says the next string would begin.
    POINTL start{0, 0}, pos[11];
    ASSERT_TRUE(GpiQueryCharStringPosAt(hps_, &start, 0, 10, "0123456789", nullptr, pos));
    EXPECT_EQ(pos[10].x, pts[TXTBOX_CONCAT].x);
    FONTMETRICS fm;
    ASSERT_TRUE(GpiQueryFontMetrics(hps_, sizeof fm, &fm));
    // The em height follows the character box set above, not a size in the font request.
    EXPECT_EQ(fm.lEmHeight, 240);
    EXPECT_EQ(fm.fsType & FM_TYPE_FIXED, FM_TYPE_FIXED);
    EXPECT_GT(fm.lMatch, 0);
}

TEST_F(PrinterContext, PrinterFontsListSystemFacesAndDeviceFaces) {
    if (!server_->HasPdfBackend()) TW_SKIP_WITHOUT_PEER() << "cups-pdf is not installed (printer-driver-cups-pdf)";
    auto dd = DriverData("PDF");
    hdc_ = Open(OD_INFO, "PDF", dd);
    ASSERT_NE(hdc_, NULLHANDLE);
    SIZEL size{0, 0};
    hps_ = GpiCreatePS(0, hdc_, &size, PU_TWIPS | GPIA_ASSOC);
    LONG count = 0;
    // With a count of 0 nothing is filled in, and the result is the number of fonts left over,
    // which is the total.
    LONG total = GpiQueryFonts(hps_, QF_PUBLIC | QF_PRIVATE, nullptr, &count, sizeof(FONTMETRICS), nullptr);
    ASSERT_GT(total, 0);
    std::vector<FONTMETRICS> fonts(static_cast<size_t>(total));
    // The count goes in as the room in the buffer and comes back as the number filled in, so it is
    // set anew before each call. A result of 0 means no font was left out.
    count = total;
    ASSERT_EQ(GpiQueryFonts(hps_, QF_PUBLIC | QF_PRIVATE, nullptr, &count, sizeof(FONTMETRICS), fonts.data()), 0);
    int device = 0, system = 0;
    // A negative lMatch marks a device font; the conditional picks the counter to raise.
    for (const FONTMETRICS& fm : fonts) (fm.lMatch < 0 ? device : system)++;
    EXPECT_GT(system, 0);
    EXPECT_GT(device, 0);  // the description's fonts
    count = total;
    LONG left = GpiQueryFonts(hps_, QF_PUBLIC | QF_NO_DEVICE, nullptr, &count, sizeof(FONTMETRICS), fonts.data());
    EXPECT_EQ(left, 0);
    // Without device fonts exactly those counted as system fonts must remain.
    EXPECT_EQ(count, system);
}

TEST_F(PrinterContext, ADocumentNeverEndedReachesNoQueue) {
    auto dd = DriverData("Office");
    hdc_ = Open(OD_QUEUED, "Office", dd);
    ASSERT_NE(hdc_, NULLHANDLE);
    SIZEL size{0, 0};
    hps_ = GpiCreatePS(0, hdc_, &size, PU_TWIPS | GPIA_ASSOC);
    std::string title = "Never ended";
    ASSERT_EQ(DevEscape(hdc_, DEVESC_STARTDOC, LONG(title.size()), reinterpret_cast<PBYTE>(title.data()), nullptr,
                        nullptr),
              DEV_OK);
    DrawPages(hps_, hdc_, 2);
    // No ENDDOC was sent, so closing must drop the two pages. The handles are cleared as they go,
    // to keep TearDown from releasing them again.
    GpiDestroyPS(hps_);
    hps_ = NULLHANDLE;
    EXPECT_EQ(DevCloseDC(hdc_), DEV_OK);
    hdc_ = NULLHANDLE;
    // An aborted one neither.
    hdc_ = Open(OD_QUEUED, "Office", dd);
    ASSERT_EQ(DevEscape(hdc_, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
    ASSERT_EQ(DevEscape(hdc_, DEVESC_ABORTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
    // The abort has already closed the document, so there is none left to end.
    EXPECT_EQ(DevEscape(hdc_, DEVESC_ENDDOC, 0, nullptr, nullptr, nullptr), DEVESC_ERROR);
    // Checked once for both attempts, the closed and the aborted one.
    EXPECT_TRUE(server_->Jobs().empty());
    // ReadAll gives an empty string for a file that is missing as well as for an empty one.
    EXPECT_EQ(ReadAll(officeOut_), "");
}

TEST_F(PrinterContext, ThePdfQueueWritesThePdf) {
    if (!server_->HasPdfBackend()) TW_SKIP_WITHOUT_PEER() << "cups-pdf is not installed (printer-driver-cups-pdf)";
    // The process id sets this title apart from those of other runs, since the output is looked up
    // by title.
    std::string title = "twspl" + std::to_string(::getpid());
    int job = PrintDocument("PDF", title, 3);
    ASSERT_GT(job, 0);
    cupstest::JobInfo info = server_->WaitForJob(job, 120);
    ASSERT_EQ(info.state, 9) << server_->LogTail();
    auto outputs = cupstest::PdfOutputs(title);
    // An ASSERT, because the first element is used right below.
    ASSERT_EQ(outputs.size(), 1u);
    std::string out;
    EXPECT_EQ(cupstest::RunProgram({"pdfinfo", outputs[0]}, &out), 0);
    EXPECT_NE(out.find("Pages:           3"), std::string::npos) << out;
    // cups-pdf redraws the pages through PostScript (its text comes back as
    // Type 3 outlines with no characters), so only the pages are checked
    // here; the text is checked where the queue keeps the PDF as sent.
    if (!::testing::Test::HasFailure())
        for (const auto& f : outputs) std::remove(f.c_str());
}

}  // namespace
