// The print dialog on the headless display with a real cupsd: its lists
// (queues sorted, the ports after them, at most 50 files), copies typed
// without spinning, and Print making one job.
#include "tests/shared/Blocks.h"
#include "tests/os2/spl/support/CupsTestServer.h"
#include "tests/support/MissingPeer.h"
#include "tests/support/WaitUntil.h"
#include "shared/print/PrintJobs.h"
#include "tarncore/PrintDefaults.h"
#include "tarncore/PrintRequest.h"
#include "os2/pmdlg.h"
#include "os2/pmspin.h"
#include <gtest/gtest.h>

namespace {

// Reads a list box through window messages, in list order. The callers run it inside pm.Run, on
// the thread that owns the dialog. Each text is read into a buffer of 600 bytes, whose size goes
// along with the index.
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

struct PrintDialogTest : ::testing::Test {
    twtest::TestBlocks b;
    std::unique_ptr<cupstest::CupsTestServer> server;
    std::string office, annex, dir;
    HWND dlg = 0;
    std::vector<std::string> files;
    std::vector<PCSZ> names;

    void SetUp() override {
        std::string why;
        server = cupstest::CupsTestServer::Start(&why);
        // Without a print server the test is skipped, not failed, and the reason is passed on.
        if (!server) TW_SKIP_WITHOUT_PEER() << why;
        // Office is added before Annex, so a list that shows the annex first has been sorted and
        // does not just repeat the order of creation.
        ASSERT_TRUE(server->AddFileQueue("Office", "Office laser", &office));
        ASSERT_TRUE(server->AddFileQueue("Annex", "A printer in the annex", &annex));
        ASSERT_TRUE(server->SetDefault("Office"));
        ASSERT_EQ(b.Init(), 1u);
        TwFillPrintDefaults(b.ini.get());
        dir = server->Folder() + "/files";
        std::filesystem::create_directories(dir);
        // 60 files are more than the 50 the dialog lists, which lets a test reach the limit.
        for (int i = 0; i < 60; ++i) {
            files.push_back(dir + "/file" + std::to_string(i) + ".txt");
            std::ofstream(files.back()) << "Text of file " << i << "\n";
        }
        // The pointers are taken only after the last push_back, because a growing vector moves its
        // strings and could leave earlier pointers dangling. files must not change after this.
        for (const auto& f : files) names.push_back(f.c_str());
    }
    void TearDown() override {
        // Tests set dlg to 0 once the dialog has closed. A test that stopped early may leave a
        // handle that is already gone, hence the WinIsWindow check.
        if (dlg) b.pm.Run([&] { if (WinIsWindow(0, dlg)) WinDestroyWindow(dlg); });
        // Print threads may outlive the dialog. They are waited for here, before the fixture's
        // members, the server among them, are destroyed.
        tarncore::print::WaitForPrintThreads(30000);
    }
    void Open(ULONG count) {
        // The request lives only until Open returns, while the names it points to belong to the
        // fixture and last for the whole test.
        PRINTREQUEST request{sizeof(PRINTREQUEST), PRINT_REQUEST_FILES, nullptr, names.data(), count};
        dlg = b.pm.Run([&] { return WinLoadDlg(HWND_DESKTOP, b.frame, PrintDlgProc, b.hmodCore, 1800, &request); });
        ASSERT_NE(dlg, 0u);
    }
};

TEST_F(PrintDialogTest, QueuesThenPortsAndAtMostFiftyFiles) {
    Open(60);
    auto printers = b.pm.Run([&] { return Items(dlg, 1804); });
    EXPECT_EQ(printers, (std::vector<std::string>{"A printer in the annex", "Office laser", "LPT1", "LPT2", "LPT3"}));
    // The default queue is chosen when no printer was stored.
    EXPECT_EQ(b.pm.Run([&] { return SHORT1FROMMR(WinSendDlgItemMsg(dlg, 1804, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)); }), 1);
    auto listed = b.pm.Run([&] { return Items(dlg, 1802); });
    ASSERT_EQ(listed.size(), 50u);
    EXPECT_EQ(listed[0], files[0]);
}

TEST_F(PrintDialogTest, PrintMakesOneJobWithTheTypedCopies) {
    Open(3);
    b.pm.Run([&] {
        // Index 0 is not the default queue, so a job that ignored the choice would end up in the
        // office file, which is checked to be empty below.
        WinSendDlgItemMsg(dlg, 1804, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));  // the annex
        // The text goes straight into the entry field of the spin button, or into the control
        // itself if it has no such child. No spin message is sent, so Print has to read the typed
        // text.
        HWND field = WinWindowFromID(WinWindowFromID(dlg, 1873), SPBID_EDIT);
        WinSetWindowText(field ? field : WinWindowFromID(dlg, 1873), "3");  // typed, not spun
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    EXPECT_FALSE(b.pm.Run([&] { return WinIsWindow(0, dlg); }));  // Print closes the dialog
    dlg = 0;
    // The dialog closes before the printing is finished, so the jobs are counted only after the
    // print threads have ended.
    ASSERT_TRUE(tarncore::print::WaitForPrintThreads(60000));
    auto jobs = server->Jobs();
    ASSERT_EQ(jobs.size(), 1u) << server->LogTail();
    cupstest::JobInfo job = server->WaitForJob(jobs[0].id);
    EXPECT_EQ(job.state, 9);
    EXPECT_EQ(job.copies, 3);
    // The number in brackets is the count of files, 3 from Open(3), and not the copies, which
    // happen to be 3 as well.
    EXPECT_EQ(job.title, "Multiple files [3]");
    std::string pdf = twtest::ReadFile(annex);
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    // The pages carry no transparency group (the queue's filters would turn them into images).
    EXPECT_EQ(pdf.find("/Transparency"), std::string::npos);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    EXPECT_EQ(twtest::ReadFile(office), "");
    // The message names the printer by its description and not by the queue name "Annex".
    EXPECT_STREQ(b.app->szInfo, ("Print job " + std::to_string(job.id) + " has been spooled to A printer in the annex.").c_str());
    // Print also saves the chosen printer in the ini block, again by its description.
    PrintSettings stored = tarncore::LoadPrintSettings(b.ini->PrintSettings);
    EXPECT_STREQ(stored.printer, "A printer in the annex");
}

TEST_F(PrintDialogTest, CancelPrintsNothing) {
    Open(2);
    b.pm.Run([&] { WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
    EXPECT_FALSE(b.pm.Run([&] { return WinIsWindow(0, dlg); }));
    dlg = 0;
    // An empty job list proves something only after the wait, since a thread started by mistake
    // might not have reached the server yet.
    ASSERT_TRUE(tarncore::print::WaitForPrintThreads(10000));
    EXPECT_TRUE(server->Jobs().empty());
}

}  // namespace
