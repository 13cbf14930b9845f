// The print dialog's fonts, Setup and the port path, on the headless
// display through the real dialog manager with a private cupsd: the face
// and size lists, Page Setup (units and their conversions, untouched
// margins kept, ranges), the port options, and a port job through the
// "Printing" dialog into a device file.
#include "tests/shared/Blocks.h"
#include "tests/os2/spl/support/CupsTestServer.h"
#include "tests/support/MissingPeer.h"
#include "tests/support/WaitUntil.h"
#include "shared/print/PageSetup.h"
#include "shared/print/PrintJobs.h"
#include "shared/print/PrinterFontList.h"
#include "tarncore/PrintDefaults.h"
#include "tarncore/PrintRequest.h"
#include "tarncore/PrinterList.h"
#include "shared/print/PrintDialogData.h"
#include <map>
#include "os2/pmcombo.h"
#include "os2/pmdlg.h"
#include "os2/pmspin.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarncore::print;

namespace {

std::vector<std::string> Items(HWND dlg, USHORT id) {
    std::vector<std::string> out;
    SHORT n = SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (SHORT i = 0; i < n; ++i) {
        char text[600] = {};
        WinSendDlgItemMsg(dlg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
        out.push_back(text);
    }
    return out;
}
std::string Selected(HWND dlg, USHORT id) {
    SHORT at = SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    if (at < 0) return "";
    char text[300] = {};
    WinSendDlgItemMsg(dlg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(at, sizeof text), MPFROMP(text));
    return text;
}
std::string SpinShown(HWND dlg, USHORT id) {
    char text[32] = {};
    WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(text), MPFROM2SHORT(sizeof text, SPBQ_DONOTUPDATE));
    return text;
}
std::string Text(HWND hwnd) {
    char text[400] = {};
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
}
// A click as the user makes it: the button checks itself and tells its owner.
void Click(HWND dlg, USHORT id) { WinSendDlgItemMsg(dlg, id, BM_CLICK, MPFROMSHORT(FALSE), MPVOID); }
bool Enabled(HWND dlg, USHORT id) { return WinIsWindowEnabled(WinWindowFromID(dlg, id)); }

struct PrintSetupTest : ::testing::Test {
    twtest::TestBlocks b;
    std::unique_ptr<cupstest::CupsTestServer> server;
    std::string office, dir;
    HWND dlg = 0;
    std::vector<std::string> files;
    std::vector<PCSZ> names;

    void SetUp() override {
        std::string why;
        server = cupstest::CupsTestServer::Start(&why);
        if (!server) TW_SKIP_WITHOUT_PEER() << why;
        ASSERT_TRUE(server->AddFileQueue("Office", "Office laser", &office));
        ASSERT_TRUE(server->SetDefault("Office"));
        ASSERT_EQ(b.Init(), 1u);
        TwFillPrintDefaults(b.ini.get());
        dir = server->Folder() + "/files";
        std::filesystem::create_directories(dir);
        for (int i = 0; i < 3; ++i) {
            files.push_back(dir + "/file" + std::to_string(i) + ".txt");
            std::ofstream(files.back()) << "Line one of file " << i << "\nLine two\n";
        }
        for (const auto& f : files) names.push_back(f.c_str());
    }
    void TearDown() override {
        if (dlg) b.pm.Run([&] { if (WinIsWindow(0, dlg)) WinDestroyWindow(dlg); });
        WaitForPrintThreads(30000);
        ::unsetenv("TW_LPT1");
    }
    void Open(ULONG count) {
        PRINTREQUEST request{sizeof(PRINTREQUEST), PRINT_REQUEST_FILES, nullptr, names.data(), count};
        dlg = b.pm.Run([&] { return WinLoadDlg(HWND_DESKTOP, b.frame, PrintDlgProc, b.hmodCore, 1800, &request); });
        ASSERT_NE(dlg, 0u);
    }
    PrintSettings Stored() { return tarncore::LoadPrintSettings(b.ini->PrintSettings); }
    void Store(const PrintSettings& s) { tarncore::StorePrintSettings(s, b.ini->PrintSettings); }
    // Presses Setup; the dialog it opened (the active window other than the print dialog).
    HWND PressSetup() {
        b.pm.Run([&] { WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(1810), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
        return b.pm.Run([&] { return WinQueryActiveWindow(HWND_DESKTOP); });
    }
};

TEST_F(PrintSetupTest, TheQueueFontsAreListedWithTheirSizes) {
    Open(1);
    auto faces = b.pm.Run([&] { return Items(dlg, 1806); });
    ASSERT_FALSE(faces.empty());
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());  // each face once
    EXPECT_EQ(b.pm.Run([&] { return Text(WinWindowFromID(dlg, 1892)); }), std::to_string(faces.size()));
    EXPECT_FALSE(b.pm.Run([&] { return Selected(dlg, 1806); }).empty());
    auto sizes = b.pm.Run([&] { return Items(dlg, 1808); });
    EXPECT_EQ(sizes, (std::vector<std::string>{"4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "24"}));
    // A stored size of 15 points is not offered: 10 is chosen and stored.
    EXPECT_EQ(b.pm.Run([&] { return Selected(dlg, 1808); }), "10");
    PrnFont text = tarncore::LoadPrnFont(b.ini->PrnFontText);
    EXPECT_EQ(text.decipoints, 100);
    EXPECT_EQ(b.pm.Run([&] { return Selected(dlg, 1806); }), text.faceName);
    // Choosing 12 points stores it.
    b.pm.Run([&] { WinSendDlgItemMsg(dlg, 1808, LM_SELECTITEM, MPFROMSHORT(8), MPFROMSHORT(TRUE)); });
    text = tarncore::LoadPrnFont(b.ini->PrnFontText);
    EXPECT_EQ(text.points, 12);
    EXPECT_EQ(text.decipoints, 120);
    // The header font is edited after "Header".
    b.pm.Run([&] { Click(dlg, 1898); });
    b.pm.Run([&] { WinSendDlgItemMsg(dlg, 1808, LM_SELECTITEM, MPFROMSHORT(12), MPFROMSHORT(TRUE)); });
    EXPECT_EQ(tarncore::LoadPrnFont(b.ini->PrnFontHeader).decipoints, 180);
    EXPECT_EQ(tarncore::LoadPrnFont(b.ini->PrnFontText).decipoints, 120);
    // Fixed width lists fewer faces, none twice.
    b.pm.Run([&] { Click(dlg, 1888); });
    auto fixed = b.pm.Run([&] { return Items(dlg, 1806); });
    EXPECT_TRUE(Stored().fixedFonts);
    EXPECT_LE(fixed.size(), faces.size());
    EXPECT_FALSE(fixed.empty());
}

TEST_F(PrintSetupTest, APortDisablesTheFontsAndSetupOpensThePortOptions) {
    Open(1);
    EXPECT_TRUE(b.pm.Run([&] { return Enabled(dlg, 1810); }));  // Setup is there
    b.pm.Run([&] { WinSendDlgItemMsg(dlg, 1804, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE)); });  // LPT1
    for (USHORT id : {1806, 1808, 1888, 1894, 1892}) EXPECT_FALSE(b.pm.Run([&] { return Enabled(dlg, id); })) << id;
    EXPECT_STREQ(Stored().port, "LPT1");
    PrintSettings s = Stored();
    s.pageSize = 0;  // the options validate first
    Store(s);
    HWND options = PressSetup();
    ASSERT_NE(options, dlg);
    EXPECT_EQ(b.pm.Run([&] { return Text(options); }), "Print Options - LPT1     [Default Font]");
    EXPECT_EQ(b.pm.Run([&] { return SpinShown(options, 2972); }), "60");
    EXPECT_EQ(b.pm.Run([&] { return WinIsWindowEnabled(WinWindowFromID(options, 1860)); }), FALSE);
    // Ok stores the spin buttons and fields; the queue's line numbers stay.
    s = Stored();
    s.lineNumbers = 1;
    Store(s);
    b.pm.Run([&] {
        WinSendDlgItemMsg(options, 2994, SPBM_SETCURRENTVALUE, MPFROMLONG(4), MPVOID);
        WinSetDlgItemText(options, 2962, "&E(s0p12H");
        WinSendMsg(options, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    EXPECT_FALSE(b.pm.Run([&] { return WinIsWindow(0, options); }));
    s = Stored();
    EXPECT_EQ(s.tabSize, 4);
    EXPECT_EQ(s.pageSize, 60);
    EXPECT_STREQ(s.printerInit, "&E(s0p12H");
    EXPECT_EQ(s.lineNumbers, 1);
    // Choosing a queue again closes open port options and enables the fonts.
    options = PressSetup();
    b.pm.Run([&] { WinSendDlgItemMsg(dlg, 1804, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE)); });
    EXPECT_TRUE(twtest::WaitUntil([&] { return !b.pm.Run([&] { return WinIsWindow(0, options); }); }, std::chrono::seconds(5)));
    EXPECT_TRUE(b.pm.Run([&] { return Enabled(dlg, 1806); }));
}

TEST_F(PrintSetupTest, PageSetupConvertsMarginsBetweenUnitsAndKeepsUntouchedOnes) {
    Open(1);
    HWND setup = PressSetup();
    ASSERT_NE(setup, dlg);
    EXPECT_EQ(b.pm.Run([&] { return Text(setup); }).rfind("Print Options    [Office laser]   [10.", 0), 0u);
    // The defaults: 12, 12, 19, 12 mm.
    EXPECT_EQ(b.pm.Run([&] { return SpinShown(setup, 1824); }), "12");
    EXPECT_EQ(b.pm.Run([&] { return SpinShown(setup, 1828); }), "19");
    EXPECT_FALSE(b.pm.Run([&] { return Items(setup, 1846); }).empty());  // the queue's forms
    EXPECT_EQ(b.pm.Run([&] { return Text(WinWindowFromID(setup, 1838)); }), "Current form");
    b.pm.Run([&] { Click(setup, 1856); });  // Inch
    PrintSettings s = Stored();
    EXPECT_TRUE(s.unitsInch);
    EXPECT_FALSE(s.unitsMm);
    EXPECT_NEAR(s.leftMargin, 12 / 25.4, 1e-9);
    EXPECT_NEAR(s.topMargin, 19 / 25.4, 1e-9);
    for (auto [id, shown] : {std::pair<USHORT, const char*>{1824, "0.45"}, {1826, "0.45"}, {1828, "0.75"}, {1830, "0.45"}})
        EXPECT_EQ(b.pm.Run([&] { return SpinShown(setup, id); }), shown) << id;
    // Inch again converts nothing.
    b.pm.Run([&] { Click(setup, 1856); });
    EXPECT_NEAR(Stored().leftMargin, 12 / 25.4, 1e-9);
    // Back to mm: rounded to the nearest millimetre, not cut (0.4724 in is 12 mm, not 11).
    b.pm.Run([&] { Click(setup, 1858); });
    s = Stored();
    EXPECT_EQ(s.leftMargin, 12.0);
    EXPECT_EQ(s.topMargin, 19.0);
    EXPECT_EQ(s.bottomMargin, 12.0);
    // Inch once more and OK without touching a field: the exact values stay, not the shown steps.
    b.pm.Run([&] { Click(setup, 1856); });
    b.pm.Run([&] { WinSendMsg(setup, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
    EXPECT_FALSE(b.pm.Run([&] { return WinIsWindow(0, setup); }));
    s = Stored();
    EXPECT_NEAR(s.leftMargin, 12 / 25.4, 1e-9);
    EXPECT_NEAR(s.topMargin, 19 / 25.4, 1e-9);
}

TEST_F(PrintSetupTest, PageSetupRangesHeaderAndPrinterUnits) {
    PrintSettings s = Stored();
    s.fromEditor = 1;
    Store(s);
    PRINTREQUEST request{sizeof(PRINTREQUEST), PRINT_REQUEST_PATH, files[0].c_str(), nullptr, 0};
    dlg = b.pm.Run([&] { return WinLoadDlg(HWND_DESKTOP, b.frame, PrintDlgProc, b.hmodCore, 1800, &request); });
    ASSERT_NE(dlg, 0u);
    HWND setup = PressSetup();
    EXPECT_TRUE(b.pm.Run([&] { return Enabled(setup, 1880); }));
    b.pm.Run([&] { Click(setup, 1880); });  // Pages
    s = Stored();
    EXPECT_TRUE(s.rangePages);
    EXPECT_FALSE(s.rangeFile);
    EXPECT_TRUE(b.pm.Run([&] { return Enabled(setup, 1860); }));
    EXPECT_FALSE(b.pm.Run([&] { return Enabled(setup, 1870); }));
    // The header changes at once; Cancel keeps it.
    b.pm.Run([&] { WinSetDlgItemText(setup, 1832, "Quarterly figures"); });
    b.pm.Run([&] { Click(setup, 1848); });  // use file name
    EXPECT_EQ(b.pm.Run([&] { return Text(WinWindowFromID(setup, 1832)); }), files[0]);
    EXPECT_STREQ(Stored().header, files[0].c_str());
    b.pm.Run([&] { Click(setup, 1848); });
    b.pm.Run([&] { WinSetDlgItemText(setup, 1832, "Quarterly figures"); });
    // Printer units: the margin fields show the form's printable-area margins, disabled.
    b.pm.Run([&] { Click(setup, 1876); });
    EXPECT_TRUE(Stored().unitsPrinter);
    EXPECT_FALSE(b.pm.Run([&] { return Enabled(setup, 1824); }));
    EXPECT_EQ(Stored().leftMargin, 12.0);  // the stored margins keep the last unit's values
    b.pm.Run([&] { WinSendMsg(setup, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
    EXPECT_STREQ(Stored().header, "Quarterly figures");
}

TEST_F(PrintSetupTest, SeveralFilesOfferOnlyTheFileRange) {
    Open(3);
    HWND setup = PressSetup();
    for (USHORT id : {1880, 1882, 1884, 1860, 1870}) EXPECT_FALSE(b.pm.Run([&] { return Enabled(setup, id); })) << id;
    EXPECT_EQ(b.pm.Run([&] { return SHORT1FROMMR(WinSendDlgItemMsg(setup, 1878, BM_QUERYCHECK, MPVOID, MPVOID)); }), 1);
}

TEST_F(PrintSetupTest, APortJobRunsThroughThePrintingDialog) {
    std::string device = dir + "/lp0";
    std::ofstream(device).close();
    ::setenv("TW_LPT1", device.c_str(), 1);
    PrintSettings s = Stored();
    s.pageSize = 60;
    s.pageNumbers = 0;
    s.timeStamp = 0;
    s.header[0] = s.footer[0] = 0;
    s.useFileName = 0;
    Store(s);
    Open(1);
    b.pm.Run([&] {
        WinSendDlgItemMsg(dlg, 1804, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));  // LPT1
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    EXPECT_FALSE(b.pm.Run([&] { return WinIsWindow(0, dlg); }));
    dlg = 0;
    ASSERT_TRUE(WaitForPrintThreads(30000));
    EXPECT_NE(twtest::ReadFile(device).find("Line one of file 0\r\nLine two\r\n"), std::string::npos);
    // The job's end closes the hidden progress dialog.
    EXPECT_TRUE(twtest::WaitUntil([&] { return ProgressDialog() == 0; }, std::chrono::seconds(5)));
}

// From the editor the "Printing" window shows the page and the page
// count while the job prints into a FIFO that is not drained; its Cancel
// stops the job before the next page.
TEST_F(PrintSetupTest, TheEditorsPortJobShowsItsPagesAndCancelStopsIt) {
    std::string fifo = dir + "/lpt1";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("TW_LPT1", fifo.c_str(), 1);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // there, but reading nothing yet
    ASSERT_GE(reader, 0);
    std::string big = dir + "/big.txt";
    {
        std::ofstream text(big);
        for (int i = 1; i <= 6000; ++i) text << "Line " << i << " of the listing that goes to the port\n";
    }
    PrintSettings s = Stored();
    s.pageSize = 60, s.pageNumbers = 0, s.timeStamp = 0, s.useFileName = 0;
    s.header[0] = s.footer[0] = 0;
    s.fromEditor = 1;
    Store(s);
    PRINTREQUEST request{sizeof(PRINTREQUEST), PRINT_REQUEST_PATH, big.c_str(), nullptr, 0};
    dlg = b.pm.Run([&] { return WinLoadDlg(HWND_DESKTOP, b.frame, PrintDlgProc, b.hmodCore, 1800, &request); });
    ASSERT_NE(dlg, 0u);
    b.pm.Run([&] {
        WinSendDlgItemMsg(dlg, 1804, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));  // LPT1
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    dlg = 0;
    HWND progress = 0;
    ASSERT_TRUE(twtest::WaitUntil([&] { return (progress = ProgressDialog()) != 0; }, std::chrono::seconds(10)));
    EXPECT_TRUE(b.pm.Run([&] { return WinIsWindowVisible(progress); }));  // shown for the editor
    // The page count: 6,000 lines over the lines a page holds.
    const std::string count = std::to_string(6000 / PortLinesPerPage(Stored()) + 1);
    ASSERT_TRUE(twtest::WaitUntil([&] { return b.pm.Run([&] { return Text(WinWindowFromID(progress, 2968)); }) == count; },
                                  std::chrono::seconds(10)));
    ASSERT_TRUE(twtest::WaitUntil([&] { return !b.pm.Run([&] { return Text(WinWindowFromID(progress, 2966)); }).empty(); },
                                  std::chrono::seconds(10)));
    b.pm.Run([&] { WinSendMsg(progress, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
    EXPECT_FALSE(b.pm.Run([&] { return WinIsWindow(0, progress); }));
    EXPECT_EQ(ProgressDialog(), 0u);
    EXPECT_FALSE(Stored().fromEditor);
    // Draining the FIFO lets the job end: it stops before its next page.
    ::fcntl(reader, F_SETFL, 0);
    size_t total = 0;
    char buffer[65536];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) total += size_t(n);
    ::close(reader);
    ASSERT_TRUE(WaitForPrintThreads(30000));
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, std::filesystem::file_size(big));
}

// The size list of a bitmap face on a fake font table: variants of 85,
// 100 and 100 decipoints give "8.5" and "10", and a stored 8.5 points is found.
TEST(PrinterFontSizes, BitmapVariantsAndEightAndAHalf) {
    os2::pmtest::PmThread pm;
    PrnFontTable table;
    auto add = [&](LONG match, const char* face, SHORT deci, USHORT defn) {
        FONTMETRICS fm{};
        fm.lMatch = match;
        std::strcpy(fm.szFacename, face);
        fm.sNominalPointSize = deci;
        fm.fsDefn = defn;
        table.fonts.push_back(fm);
    };
    add(-1, "Line Printer", 85, 0);
    add(-2, "Line Printer", 100, 0);
    add(-3, "Line Printer", 100, 0);
    add(5, "Outline", 120, FM_DEFN_OUTLINE);
    table.fontCount = 4;
    pm.Run([&] {
        HWND faces = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", 0, 0, 0, 100, 100, HWND_DESKTOP, HWND_TOP, 1, nullptr, nullptr);
        HWND sizes = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", 0, 0, 0, 100, 100, HWND_DESKTOP, HWND_TOP, 2, nullptr, nullptr);
        WinSendMsg(faces, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("Line Printer"));
        WinSendMsg(faces, LM_SETITEMHANDLE, MPFROMSHORT(0), MPFROMLONG(-1));
        WinSendMsg(faces, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        PrnFont f{};
        f.points = 8;
        f.decipoints = 85;
        GetPrnSizes(faces, sizes, &f, table);
        std::vector<std::string> listed;
        for (SHORT i = 0; i < SHORT1FROMMR(WinSendMsg(sizes, LM_QUERYITEMCOUNT, MPVOID, MPVOID)); ++i) {
            char t[16] = {};
            WinSendMsg(sizes, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof t), MPFROMP(t));
            listed.push_back(t);
        }
        EXPECT_EQ(listed, (std::vector<std::string>{"8.5", "10"}));
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sizes, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)), 0);
        EXPECT_EQ(f.decipoints, 85);
        EXPECT_EQ(f.bitmapFont, 1);
        PrnFont stored{};
        EXPECT_TRUE(StorePrnFontSelection(faces, sizes, &stored, table));
        EXPECT_EQ(stored.lMatch, -1);
        EXPECT_EQ(stored.decipoints, 85);
        EXPECT_STREQ(stored.faceName, "Line Printer");
        WinDestroyWindow(faces);
        WinDestroyWindow(sizes);
    });
}

TEST(InchMargins, TheShownEntryIsTheStepBelow) {
    EXPECT_STREQ(InchTexts()[0], "0.00");
    EXPECT_STREQ(InchTexts()[79], "3.95");
    EXPECT_STREQ(InchTexts()[80], "4.00");
    struct Case { double inches; LONG entry; };
    for (Case c : {Case{12 / 25.4, 9}, {19 / 25.4, 15}, {0.0, 0}, {0.5, 10}, {3.9, 78}, {3.96, -1}, {4.0, -1}, {7.5, -1}})
        EXPECT_EQ(InchEntry(c.inches), c.entry) << c.inches;
}

}  // namespace

namespace {

// The printer list exports against the private cupsd: three queues, one a
// default, two with the same description, one without a description.
TEST(PrinterList, QueuesTheirTextsAndTheQueueToPrintTo) {
    std::string why;
    auto server = cupstest::CupsTestServer::Start(&why);
    if (!server) TW_SKIP_WITHOUT_PEER() << why;
    std::string a, b, c;
    ASSERT_TRUE(server->AddFileQueue("Alpha", "Shared laser", &a));
    ASSERT_TRUE(server->AddFileQueue("Beta", "Shared laser", &b));
    ASSERT_TRUE(server->AddFileQueue("Gamma", "", &c));
    ASSERT_TRUE(server->SetDefault("Gamma"));
    PRNLIST list{};
    std::strcpy(list.queueName, "kept");
    ASSERT_EQ(PrnCreatePrinterList(&list), 1u);
    ASSERT_EQ(list.count, 3);
    std::map<std::string, PRNLISTENTRY*> byName;
    for (LONG i = 0; i < list.count; ++i) byName[list.entries[i].queueName] = &list.entries[i];
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_STREQ(byName["Alpha"]->description, "Shared laser");
    EXPECT_STREQ(byName["Gamma"]->description, "Gamma");  // no comment: the queue's name
    EXPECT_EQ(byName["Gamma"]->comment, nullptr);
    ASSERT_NE(byName["Alpha"]->driverData, nullptr);
    EXPECT_EQ(std::strchr(byName["Alpha"]->driverName, '.') != nullptr, true);
    // Before the print dialog chose a printer, the default queue is the one to print to.
    EXPECT_STREQ(list.queueName, "Gamma");
    // Once it has, the stored description's queue (the later of two).
    DialogMemory().listInitialised = true;
    PRNLIST again{};
    std::strcpy(again.description, "Shared laser");
    ASSERT_EQ(PrnCreatePrinterList(&again), 1u);
    std::string later;
    for (LONG i = 0; i < again.count; ++i)
        if (std::strcmp(again.entries[i].description, "Shared laser") == 0) later = again.entries[i].queueName;
    EXPECT_EQ(std::string(again.queueName), later);
    DialogMemory().listInitialised = false;
    // The selected entry's name, an information context on it, its job properties.
    for (LONG i = 0; i < list.count; ++i)
        if (std::string(list.entries[i].queueName) == "Beta") list.selected = i;
    EXPECT_STREQ(PrnQueryPrinterName(&list), "Beta");
    HDC dc = PrnOpenInfoDC(&list, "PM_Q_STD");
    ASSERT_NE(dc, 0u);
    EXPECT_GT(DevQueryHardcopyCaps(dc, 0, 0, nullptr), 0);
    DevCloseDC(dc);
    EXPECT_TRUE(PrnQueryJobProperties(&list, ULONG(list.selected), FALSE));
    EXPECT_EQ(PrnDestroyPrinterList(&list), 1u);
    EXPECT_EQ(PrnDestroyPrinterList(&list), 0u);  // nothing left to free
    EXPECT_EQ(PrnQueryPrinterName(&list), nullptr);
    EXPECT_EQ(PrnOpenInfoDC(&list, "PM_Q_STD"), 0u);
    PrnDestroyPrinterList(&again);
}

}  // namespace
