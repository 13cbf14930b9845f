// A connection's texts: the templates, the speed and the error lines, with
// the module's own strings replaced by a table.
#include "ftpmon/ErrorTable.h"
#include "ftpmon/StatusText.h"
#include <gtest/gtest.h>
#include <map>

using namespace connview;

namespace {

const std::map<ULONG, std::string> kStrings = {
    {5000, "Idle"},
    {5001, "In use"},
    {5002, "Open %t %f [%p bytes, %s cps]"},
    {5003, "Opening %t %f"},
    {5004, "Connecting..."},
    {5005, "Logging in..."},
    {5006, "Transferring %f - %p bytes, %s cps"},
    {0xEE03, "Login failed. Check user name and password."},
    {0xEE06, "Server doesn't support binary mode."},
};

bool Lookup(ULONG id, std::string* text) {
    auto it = kStrings.find(id);
    if (it == kStrings.end()) return false;
    *text = it->second;
    return true;
}

TEST(SpeedText, FirstDecimalOfTheRate) {
    struct Case { LONG bytes, ms; const char* text; };
    const Case cases[] = {
        {65536, 3000, "21.3k"},      // 64 K in 3 s
        {1000 * 1024, 400000, "2.5k"},  // 1000 K in 400 s: 2.5, not 2.2
        {1000 * 1024, 3000, "333.3k"},
        {5000, 2000, "2.0k"},
        {1500, 1500, "1500"},
        {3000, 5000, "600"},
        {65536, 1000, ""},   // a second or less: nothing
        {65536, 999, ""},
        {500, 3000, "166"},  // less than a kilobyte
        {0, 5000, ""},       // nothing moved
        {2048, 2000, "1024"},  // S == K: bytes per second
        {-5, 3000, ""},
        {65536, -3000, ""},
        {0x7FFFFFFF, 1001, "2097151.0k"},  // whole kilobytes: the rest of a kilobyte does not count
    };
    for (const Case& c : cases) EXPECT_EQ(SpeedText(c.bytes, c.ms), c.text) << c.bytes << " bytes in " << c.ms << " ms";
}

TEST(ExpandStatus, TemplatesAndTheirPlaces) {
    TransferFacts open{"/pub/a.zip", 65536, 0, 65536, 3000};
    EXPECT_EQ(ExpandStatus("Open %t %f [%p bytes, %s cps]", open), "Open file /pub/a.zip [65536 bytes, 21.3k cps]");
    EXPECT_EQ(ExpandTitle("Transferring %f - %p bytes, %s cps", open), "Transferring a.zip - 65536 bytes, 21.3k cps");

    TransferFacts starting{"/pub/a.zip", 0, 0, 0, 1000};
    EXPECT_EQ(ExpandStatus("Open %t %f [%p bytes, %s cps]", starting), "Open file /pub/a.zip [ bytes,  cps]");
    TransferFacts listing{"/pub", 0, 1, 0, 1};
    EXPECT_EQ(ExpandStatus("Opening %t %f", listing), "Opening directory /pub");

    struct Case { const char* templ; const char* status; const char* title; };
    TransferFacts f{"/a/b.zip", 7, 0, 0, 1};
    const Case cases[] = {
        {"100%% done", "100% done", "100% done"},
        {"%x%y gone", " gone", " gone"},
        {"ends in %", "ends in ", "ends in "},
        {"%t:%f", "file:/a/b.zip", ":b.zip"},
        {"%p", "7", "7"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandStatus(c.templ, f), c.status) << c.templ;
        EXPECT_EQ(ExpandTitle(c.templ, f), c.title) << c.templ;
    }
    TransferFacts noSlash{"b.zip", 0, 0, 0, 1};
    EXPECT_EQ(ExpandTitle("[%f]", noSlash), "[]");
}

TEST(ExpandStatus, LongPathsStayWithinTheirTexts) {
    std::string path(254, 'p');
    TransferFacts f{path, 1, 0, 0, 1};
    std::string templ;
    for (int i = 0; i < 20; ++i) templ += "%f";
    EXPECT_EQ(ExpandStatus(templ, f).size(), kStatusTextMax);
    EXPECT_EQ(ExpandTitle("/" + templ, TransferFacts{"/" + path, 1, 0, 0, 1}).size(), kTitleTextMax);
}

TEST(ConnectionView, StateErrorAndReplyLines) {
    struct Case {
        LONG state, error;
        const char* reply;
        const char* text;
        bool box;
    };
    const Case cases[] = {
        {0, 0, "", "Idle", false},
        {4, 0, "", "Connecting...", false},
        {6, 0, "", "Unknown state", false},
        {-1, 0, "", "Unknown state", false},
        {5, 0xEE03, "530 Login incorrect.",
         "Logging in...\nError: Login failed. Check user name and password.\nMessage received: 530 Login incorrect.",
         true},
        {1, 0xEE06, "", "In use\nError: Server doesn't support binary mode.", false},
        {1, 0xEE0D, "", "In use\nError: Unknown error #ee0d", false},
        {1, 5000, "", "In use\nError: Unknown error #1388", false},  // a state's text is no error text
        {0, 0, "421 Timeout.", "Idle\nMessage received: 421 Timeout.", false},
    };
    for (const Case& c : cases) {
        ConnectionFacts facts;
        facts.state = c.state;
        facts.error = c.error;
        facts.reply = c.reply;
        ConnectionView view = BuildConnectionView(facts, Lookup);
        EXPECT_EQ(view.text, c.text) << c.state << " " << c.error;
        EXPECT_EQ(view.boxError, c.box) << c.state << " " << c.error;
        EXPECT_EQ(view.title, "FTP Connections");
    }
}

TEST(ConnectionView, TitleFollowsAnOpenFileTransferOnly) {
    ConnectionFacts facts;
    facts.state = 2;
    facts.transfer = {"/pub/a.zip", 65536, 0, 65536, 3000};
    ConnectionView view = BuildConnectionView(facts, Lookup);
    EXPECT_EQ(view.text, "Open file /pub/a.zip [65536 bytes, 21.3k cps]");
    EXPECT_EQ(view.title, "Transferring a.zip - 65536 bytes, 21.3k cps");
    facts.transfer.listingKind = 2;
    EXPECT_EQ(BuildConnectionView(facts, Lookup).title, "FTP Connections");
    facts.transfer.listingKind = 0;
    facts.state = 3;
    EXPECT_EQ(BuildConnectionView(facts, Lookup).title, "FTP Connections");
}

TEST(ConnectionView, ALongReplyAndPathStayWithinTheText) {
    std::string reply(999, 'r'), path(254, 'p');
    ConnectionFacts facts;
    facts.state = 2;
    facts.error = 0xEE03;
    facts.reply = reply;
    facts.transfer = {path, 123456789, 0, 123456789, 99000};
    std::map<ULONG, std::string> big = kStrings;
    big[5002] = std::string(200, 'x') + "%f%f%f%p%s";
    ConnectionView view = BuildConnectionView(facts, [&](ULONG id, std::string* t) {
        auto it = big.find(id);
        return it != big.end() && (*t = it->second, true);
    });
    EXPECT_EQ(view.text.size(), kStatusTextMax);
    EXPECT_EQ(view.text.substr(0, 200), std::string(200, 'x'));
}

TEST(ErrorTable, BoxColumn) {
    const LONG boxes[] = {0xEE00, 0xEE02, 0xEE03, 0xEE04, 0xEE05, 0xEE07, 0xEE08};
    const LONG quiet[] = {0, 0xEE01, 0xEE06, 0xEE09, 0xEE0A, 0xEE0B, 0xEE0C, 0xEE0D, 0xEDFF, -1};
    for (LONG code : boxes) EXPECT_TRUE(ErrorShowsBox(code)) << std::hex << code;
    for (LONG code : quiet) EXPECT_FALSE(ErrorShowsBox(code)) << std::hex << code;
}

}  // namespace
