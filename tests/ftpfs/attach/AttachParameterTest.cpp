/*
 * Pins down the grammar of the attach parameter: an optional block of options, then host, port,
 * user and password. Tables drive one parse per row and compare the filled AttachParameter, while
 * single tests cover defaults, option keys, length bounds and the meta mark. The last test checks
 * the masked form, in which the password is replaced.
 */
#include "ftpfs/attach/AttachParameter.h"

#include <gtest/gtest.h>

#include <string>

using namespace skiffd;

namespace {

// Builds lead byte, entries and end byte. Entries are parted by \x01, which the callers write
// themselves.
std::string Block(std::string entries) { return std::string(1, kOptionBlockLead) + entries + '\x02'; }

// One parameter text and the login it must give. The parts field tells how far the text went: 1
// host, 2 port, 3 user, 4 password, and 0 when there is no host.
struct HostCase {
    const char* name;
    std::string parameter;
    int parts;
    std::string host;
    int port;
    std::string user;
    std::string password;
    bool hasPassword;
};

class HostPartTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostPartTest, GivesLoginOfTheHostPart) {
    const HostCase& c = GetParam();
    AttachParameter p;
    // Even a text without a host parses with 0; the caller learns of it from hostParts.
    ASSERT_EQ(ParseAttachParameter(c.parameter, p), 0u);
    EXPECT_EQ(p.hostParts, c.parts);
    EXPECT_EQ(p.host, c.host);
    EXPECT_EQ(p.port, c.port);
    EXPECT_EQ(p.user, c.user);
    EXPECT_EQ(p.password, c.password);
    EXPECT_EQ(p.hasPassword, c.hasPassword);
}

// The port is 21 when the text ends after the host, but 0 when a user follows directly or the
// colon has no digits. In "h:21;bob;se;cret" the password is all that follows the third separator,
// "se;cret". The byte \x1E stands for a colon inside the host. The last row gives its length,
// since the string would otherwise end at the NUL that the parser has to stop at.
INSTANTIATE_TEST_SUITE_P(
    Table, HostPartTest,
    ::testing::Values(
        HostCase{"HostOnly", "ftp.example.org", 1, "ftp.example.org", 21, "anonymous", "", false},
        HostCase{"HostPort", "h:2121", 2, "h", 2121, "anonymous", "", false},
        HostCase{"PortTrailingText", "h:2121xyz;bob", 3, "h", 2121, "bob", "", false},
        HostCase{"UserWithoutPort", "h;bob", 3, "h", 0, "bob", "", false},
        HostCase{"UserAndPassword", "h:21;bob;se;cret", 4, "h", 21, "bob", "se;cret", true},
        HostCase{"EmptyPassword", "h;bob;", 4, "h", 0, "bob", "", true},
        HostCase{"ColonByteInHost", "fe80\x1E" "1:990", 2, "fe80:1", 990, "anonymous", "", false},
        HostCase{"EmptyPort", "h:", 2, "h", 0, "anonymous", "", false},
        HostCase{"AfterOptionBlock", Block("PA") + "h:22", 2, "h", 22, "anonymous", "", false},
        HostCase{"BlockWithoutEnd", std::string("\x01" "A"), 0, "", 0, "", "", false},
        HostCase{"Empty", "", 0, "", 0, "", "", false},
        HostCase{"EmptyAfterBlock", Block("L=2"), 0, "", 0, "", "", false},
        HostCase{"NoHostBeforePort", ":21", 0, "", 0, "", "", false},
        HostCase{"EndsAtNul", std::string("h\0;x;y", 6), 1, "h", 21, "anonymous", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// These values hold for every option left out; in particular the limit is 100 and the timeout 600.
TEST(AttachOptionsTest, DefaultsWithoutBlock) {
    AttachParameter p;
    ASSERT_EQ(ParseAttachParameter("h", p), 0u);
    EXPECT_EQ(p.transferType, 0);
    EXPECT_EQ(p.listingKind, 1);
    EXPECT_EQ(p.driveSize, 0u);
    EXPECT_FALSE(p.returnToStart);
    EXPECT_EQ(p.maxConnections, 100);
    EXPECT_FALSE(p.noCache);
    EXPECT_FALSE(p.passive);
    EXPECT_EQ(p.proxyKind, ProxyKind::kNone);
    EXPECT_EQ(p.startDirectory, "");
    EXPECT_EQ(p.timeoutSec, 600);
    EXPECT_FALSE(p.meta);
}

TEST(AttachOptionsTest, EveryOptionIsRead) {
    AttachParameter p;
    // The literal is broken where a hex digit follows \x01. Lower-case keys count as well, and
    // "DS=" sets the size while a plain "D" sets the transfer type.
    std::string block = Block("c=3\x01" "DS=4096\x01" "f\x01L=2\x01n\x01PA\x01S=/pub/x\x01T=30\x01" "D");
    ASSERT_EQ(ParseAttachParameter(block + "h:2121", p), 0u);
    EXPECT_EQ(p.listingKind, 3);
    EXPECT_EQ(p.driveSize, 4096u);
    EXPECT_TRUE(p.returnToStart);
    EXPECT_EQ(p.maxConnections, 2);
    EXPECT_TRUE(p.noCache);
    EXPECT_TRUE(p.passive);
    EXPECT_EQ(p.startDirectory, "/pub/x");
    EXPECT_EQ(p.timeoutSec, 30);
    EXPECT_EQ(p.transferType, 2);
    EXPECT_EQ(p.port, 2121);
}

TEST(AttachOptionsTest, KeysByFirstLettersAndLastWins) {
    AttachParameter p;
    // "ASCII" is A, "Dirs" is D; unknown keys and a P without A or R are ignored.
    ASSERT_EQ(ParseAttachParameter(Block("Dirs\x01" "ASCII\x01Xyz=1\x01Pz\x01=5") + "h", p), 0u);
    // "Dirs" first sets 2 and "ASCII" then replaces it with 1.
    EXPECT_EQ(p.transferType, 1);
    EXPECT_FALSE(p.passive);
    EXPECT_EQ(p.proxyKind, ProxyKind::kNone);
}

// The text after "L=" and the limit it must give.
struct NumberCase {
    std::string value;
    int expected;
};

class LimitOptionTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LimitOptionTest, LimitIsReadAndClamped) {
    AttachParameter p;
    ASSERT_EQ(ParseAttachParameter(Block("L=" + GetParam().value) + "h", p), 0u);
    EXPECT_EQ(p.maxConnections, GetParam().expected);
}

// Digits are read up to the first other character, so "12abc" is 12. Without digits the result is
// 0, not the default of 100. Anything above 500 becomes 500, also a number too big for an integer.
INSTANTIATE_TEST_SUITE_P(Table, LimitOptionTest,
                         ::testing::Values(NumberCase{"7", 7}, NumberCase{"500", 500},
                                           NumberCase{"501", 500}, NumberCase{"99999999999999999999", 500},
                                           NumberCase{"12abc", 12}, NumberCase{"x", 0}, NumberCase{"", 0}));

struct ProxyCase {
    std::string value;
    ProxyKind kind;
    std::string host;
    int port;
};

class ProxyOptionTest : public ::testing::TestWithParam<ProxyCase> {};

// The port is compared as parsed: 0 means the text named none, and no default is filled in at this
// stage.
TEST_P(ProxyOptionTest, ProxyKindHostAndPort) {
    AttachParameter p;
    ASSERT_EQ(ParseAttachParameter(Block("PR=" + GetParam().value) + "h", p), 0u);
    EXPECT_EQ(p.proxyKind, GetParam().kind);
    EXPECT_EQ(p.proxyHost, GetParam().host);
    EXPECT_EQ(p.proxyPort, GetParam().port);
}

// The scheme is matched in either case, a slash after the port is dropped, and a bare name counts
// as an FTP proxy. An empty value means no proxy at all.
INSTANTIATE_TEST_SUITE_P(
    Table, ProxyOptionTest,
    ::testing::Values(ProxyCase{"http://squid.lan:8080", ProxyKind::kHttp, "squid.lan", 8080},
                      ProxyCase{"http://squid.lan", ProxyKind::kHttp, "squid.lan", 0},
                      ProxyCase{"HTTP://squid.lan:3128/", ProxyKind::kHttp, "squid.lan", 3128},
                      ProxyCase{"ftp://gate:2100", ProxyKind::kFtp, "gate", 2100},
                      ProxyCase{"gate", ProxyKind::kFtp, "gate", 0},
                      ProxyCase{"", ProxyKind::kNone, "", 0}));

// The longest text that fits has 99 characters, shown first with the host.
TEST(AttachBoundsTest, OverLongFieldsAreRefused) {
    const std::string longText(100, 'x');
    const std::string fits(99, 'x');
    AttachParameter p;
    EXPECT_EQ(ParseAttachParameter(fits, p), 0u);
    EXPECT_EQ(p.host, fits);
    // One text for each bounded field, including the entry of an unknown key. A port above 65535
    // is refused and not clamped, unlike the connection limit.
    const std::string refused[] = {
        longText,
        "h;" + longText,
        "h;u;" + longText,
        Block("S=" + longText) + "h",
        Block("PR=http://" + longText) + "h",
        Block(longText) + "h",
        "h:65536",
        "h:99999999999999999999",
        Block("PR=gate:70000") + "h",
    };
    // The message shows the first 20 characters, enough to tell the rows apart without printing
    // the long filler.
    for (const std::string& parameter : refused)
        EXPECT_EQ(ParseAttachParameter(parameter, p), 87u) << parameter.substr(0, 20);
}

TEST(AttachMetaTest, MetaMarkMakesMetaDrive) {
    AttachParameter p;
    // Options in front of the mark still apply, so the drive is both meta and passive.
    ASSERT_EQ(ParseAttachParameter(Block("PA") + std::string(kMetaHostMark), p), 0u);
    EXPECT_TRUE(p.meta);
    EXPECT_TRUE(p.passive);
    // The same object is parsed again: an ordinary host name has to clear the meta flag of the
    // parse before.
    ASSERT_EQ(ParseAttachParameter("meta.example.org", p), 0u);
    EXPECT_FALSE(p.meta);
}

// User and host stay readable, and everything after the user becomes four stars whatever its
// length. Separators within the option block do not count, so "S=/a;b" is kept whole, and the
// block's control bytes are shown as bars.
TEST(AttachMaskTest, PasswordIsNeverShown) {
    EXPECT_EQ(MaskedAttachParameter("h:21;bob;se;cret"), "h:21;bob;****");
    EXPECT_EQ(MaskedAttachParameter("h;bob"), "h;bob");
    EXPECT_EQ(MaskedAttachParameter("h"), "h");
    EXPECT_EQ(MaskedAttachParameter(Block("PA\x01S=/a;b") + "h;u;pw"), "|PA|S=/a;b|h;u;****");
}

}  // namespace
