// The queues and devices of a real cupsd through SplEnumQueue and
// SplQueryDevice, and the job properties of DevPostDeviceModes.
#include "tests/os2/spl/support/CupsTestServer.h"
#include "tests/support/MissingPeer.h"
#include "os2/errors.h"
#include "os2/pmspl.h"
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Every test gets a cupsd of its own, started in SetUp and stopped when server_ is destroyed, so a
// test may remove a queue without affecting the next one. The counts in the tests (three queues,
// two after a removal) rest on exactly the queues added here.
class Spooler : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server_ = cupstest::CupsTestServer::Start(&why);
        // Start returns null with the reason in why, for instance when cupsd is not installed or
        // the test does not run as root. The lines below dereference server_, so a null must not
        // reach them.
        if (!server_) TW_SKIP_WITHOUT_PEER() << why;
        ASSERT_TRUE(server_->AddFileQueue("Office", "Laser in the office", &officeOut_)) << server_->LogTail();
        // Lobby repeats the description of Office on purpose: the tests check that both keep it.
        ASSERT_TRUE(server_->AddFileQueue("Lobby", "Laser in the office", &lobbyOut_));
        // A queue named PDF exists either way, so the tests need not know whether cups-pdf is
        // installed.
        if (server_->HasPdfBackend()) {
            ASSERT_TRUE(server_->AddPdfQueue("PDF", "PDF files"));
        } else {
            ASSERT_TRUE(server_->AddFileQueue("PDF", "PDF files", &pdfOut_));
        }
        ASSERT_TRUE(server_->SetDefault("PDF"));
    }
    std::unique_ptr<cupstest::CupsTestServer> server_;
    std::string officeOut_, lobbyOut_, pdfOut_;
};

// Asks for the size first, then fetches the records into a buffer of that size. The result holds
// copies of the records, but their pszName still points into buffer, so the caller must keep the
// buffer alive and unchanged while using them.
std::vector<PRQINFO3> Queues(std::vector<char>& buffer) {
    ULONG returned = 0, total = 0, needed = 0;
    SPLERR rc = SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr);
    EXPECT_EQ(rc, ULONG(NERR_BufTooSmall));
    buffer.assign(needed, 0);
    rc = SplEnumQueue(nullptr, 3, buffer.data(), needed, &returned, &total, &needed, nullptr);
    EXPECT_EQ(rc, ULONG(NO_ERROR));
    EXPECT_EQ(returned, total);
    auto* q = reinterpret_cast<PRQINFO3*>(buffer.data());
    return {q, q + returned};
}

TEST_F(Spooler, QueuesCarryNamesDescriptionsDefaultAndDriverData) {
    std::vector<char> buffer;
    std::map<std::string, PRQINFO3> byName;
    // Keyed by name because no order of the queues is assumed. Two records with one name would
    // collapse here and fail the count of three.
    for (const PRQINFO3& q : Queues(buffer)) byName[q.pszName] = q;
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_STREQ(byName["Office"].pszComment, "Laser in the office");
    EXPECT_STREQ(byName["Lobby"].pszComment, "Laser in the office");  // a repeated description stays
    EXPECT_STREQ(byName["PDF"].pszComment, "PDF files");
    EXPECT_EQ(byName["PDF"].fsType & PRQ3_TYPE_APPDEFAULT, PRQ3_TYPE_APPDEFAULT);
    EXPECT_EQ(byName["Office"].fsType & PRQ3_TYPE_APPDEFAULT, 0);
    for (auto& [name, q] : byName) {
        ASSERT_NE(q.pszDriverName, nullptr);
        const char* dot = std::strchr(q.pszDriverName, '.');
        ASSERT_NE(dot, nullptr) << q.pszDriverName;  // "DRIVER.Device"
        EXPECT_GT(std::strlen(dot + 1), 0u);
        ASSERT_NE(q.pDriverData, nullptr);
        // cb is checked against the fixed part before szDeviceName is read from it.
        EXPECT_GE(q.pDriverData->cb, DRIVDATA_FIXED);
        EXPECT_STREQ(q.pDriverData->szDeviceName, name.c_str());
        EXPECT_STREQ(q.pszPrinters, name.c_str());
    }
}

TEST_F(Spooler, TooSmallBuffersAnswerWithWhatFits) {
    // Starts at 9 so that the zero expected below must have been written by the call.
    ULONG returned = 9, total = 0, needed = 0;
    EXPECT_EQ(SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr), ULONG(NERR_BufTooSmall));
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(total, 3u);
    ASSERT_GT(needed, 3 * sizeof(PRQINFO3));
    // Room for one record with its texts, not for three.
    std::vector<char> buffer(needed - 1);
    // The next call writes needed again. It must still report the size for all three queues, not
    // the size of what fitted, so the first answer is kept for comparison.
    ULONG all = needed;
    SPLERR rc = SplEnumQueue(nullptr, 3, buffer.data(), ULONG(buffer.size()), &returned, &total, &needed, nullptr);
    EXPECT_EQ(rc, ULONG(ERROR_MORE_DATA));
    EXPECT_GE(returned, 1u);
    EXPECT_LT(returned, 3u);
    EXPECT_EQ(needed, all);
    auto* q = reinterpret_cast<PRQINFO3*>(buffer.data());
    // The texts of the records that were returned must lie inside the caller's buffer, even when
    // the enumeration was cut short.
    for (ULONG i = 0; i < returned; ++i) {
        ASSERT_NE(q[i].pszName, nullptr);
        EXPECT_GE(q[i].pszName, buffer.data());
        EXPECT_LT(q[i].pszName, buffer.data() + buffer.size());
    }
    EXPECT_EQ(SplEnumQueue(nullptr, 2, buffer.data(), ULONG(buffer.size()), &returned, &total, &needed, nullptr),
              ULONG(ERROR_INVALID_LEVEL));
}

TEST_F(Spooler, DevicesAreQueriedByName) {
    ULONG needed = 0;
    EXPECT_EQ(SplQueryDevice(nullptr, "Office", 3, nullptr, 0, &needed), ULONG(NERR_BufTooSmall));
    std::vector<char> buffer(needed);
    ASSERT_EQ(SplQueryDevice(nullptr, "Office", 3, buffer.data(), needed, &needed), ULONG(NO_ERROR));
    auto* d = reinterpret_cast<PRDINFO3*>(buffer.data());
    EXPECT_STREQ(d->pszPrinterName, "Office");
    EXPECT_STREQ(d->pszComment, "Laser in the office");
    // The buffer is large enough for Office, so a size error cannot stand in for the unknown name.
    EXPECT_EQ(SplQueryDevice(nullptr, "Nowhere", 3, buffer.data(), needed, &needed), ULONG(NERR_DestNotFound));
}

TEST_F(Spooler, AQueueThatWentAwayIsNotFound) {
    ASSERT_TRUE(server_->RemoveQueue("Lobby"));
    std::vector<char> buffer;
    auto queues = Queues(buffer);
    EXPECT_EQ(queues.size(), 2u);
    ULONG needed = 0;
    // With no buffer, a known queue would answer NERR_BufTooSmall; the removed one must fail on
    // its name first.
    EXPECT_EQ(SplQueryDevice(nullptr, "Lobby", 3, nullptr, 0, &needed), ULONG(NERR_DestNotFound));
    EXPECT_EQ(DevPostDeviceModes(0, nullptr, "CUPS", nullptr, "Lobby", DPDM_QUERYJOBPROP), DPDM_ERROR);
}

TEST_F(Spooler, JobPropertiesStartAtTheDefaultsAndKeepKnownChoices) {
    // Without driver data the call returns the size needed, which is then used for the allocation
    // and for cb.
    LONG size = DevPostDeviceModes(0, nullptr, "CUPS", nullptr, "PDF", DPDM_QUERYJOBPROP);
    ASSERT_GT(size, DRIVDATA_FIXED);
    std::vector<char> data(size_t(size), 0);
    auto* dd = reinterpret_cast<PDRIVDATA>(data.data());
    dd->cb = size;
    ASSERT_EQ(DevPostDeviceModes(0, dd, "CUPS", nullptr, "PDF", DPDM_QUERYJOBPROP), DEV_OK);
    EXPECT_STREQ(dd->szDeviceName, "PDF");
    // The length is given explicitly, so the search does not depend on a terminating zero in the
    // general data.
    std::string general(dd->abGeneralData, size_t(size - DRIVDATA_FIXED));
    EXPECT_NE(general.find("media="), std::string::npos);
    // Too small driver data are refused, not overrun.
    dd->cb = DRIVDATA_FIXED;
    EXPECT_EQ(DevPostDeviceModes(0, dd, "CUPS", nullptr, "PDF", DPDM_QUERYJOBPROP), DPDM_ERROR);
}

// Uses no fixture, since no cupsd may answer. The same dead socket gives two different errors: the
// enumeration reports the spooler as not loaded, the query by name reports the device as not
// found.
TEST(SpoolerGone, AnUnreachableServerIsReportedAsSuch) {
    setenv("CUPS_SERVER", "/nonexistent/tw/cups.sock", 1);
    ULONG returned = 0, total = 0, needed = 0;
    EXPECT_EQ(SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr),
              ULONG(NERR_SpoolerNotLoaded));
    EXPECT_EQ(total, 0u);
    ULONG size = 0;
    EXPECT_EQ(SplQueryDevice(nullptr, "PDF", 3, nullptr, 0, &size), ULONG(NERR_DestNotFound));
}

}  // namespace
