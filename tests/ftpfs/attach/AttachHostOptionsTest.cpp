/*
 * Follows attach options from the parameter text to the settings a host is made with. Each test
 * parses a text into an AttachParameter first and then derives the host's options or its type from
 * that, so a failure may lie in either step.
 */
#include "ftpfs/attach/AttachHostOptions.h"

#include <gtest/gtest.h>

using namespace skiffd;

namespace {

// Wraps entries into an option block: lead byte, entries parted by \x01, end byte \x02. The host
// part follows it.
std::string Block(std::string entries) { return std::string(1, kOptionBlockLead) + entries + '\x02'; }

TEST(AttachHostOptionsTest, OptionsReachTheHost) {
    AttachParameter p;
    // The literal is split before "C" and "A" because both are hex digits and would be read as
    // part of the \x01 escape.
    ASSERT_EQ(ParseAttachParameter(Block("PA\x01T=45\x01" "C=2\x01" "A") + "h", p), 0u);
    HostOptions o = HostOptionsFrom(p);
    EXPECT_TRUE(o.passive);
    EXPECT_EQ(o.timeoutSec, 45);
    EXPECT_EQ(o.listingKind, 2);
    EXPECT_EQ(o.transferType, kTransferAscii);
    EXPECT_FALSE(o.allowForeignPassive);
}

TEST(AttachHostOptionsTest, HttpProxyAndNoCacheReachTheHost) {
    struct Case {
        std::string block;
        std::string proxyHost;
        int proxyPort;
        bool noCache;
    } cases[] = {
        {Block("PR=http://squid:3128\x01N"), "squid", 3128, true},
        {Block("PR=http://squid"), "squid", 80, false},
        {Block("PR=ftp://gate:2121"), "", 80, false},  // an FTP proxy is no HTTP proxy
        {"", "", 80, false},
    };
    // A proxy without a port gets 80, and so does a host without any HTTP proxy.
    for (const Case& c : cases) {
        AttachParameter p;
        ASSERT_EQ(ParseAttachParameter(c.block + "h", p), 0u) << c.block;
        HostOptions o = HostOptionsFrom(p);
        EXPECT_EQ(o.proxyHost, c.proxyHost) << c.block;
        EXPECT_EQ(o.proxyPort, c.proxyPort) << c.block;
        EXPECT_EQ(o.noCache, c.noCache) << c.block;
    }
}

TEST(AttachHostOptionsTest, HostTypeFollowsMetaMarkAndProxy) {
    // One object serves all four parses, so each must replace what the last one left. "PR=gate"
    // names no http scheme and therefore leaves the host a plain FTP server.
    AttachParameter p;
    ASSERT_EQ(ParseAttachParameter("h", p), 0u);
    EXPECT_EQ(HostTypeFrom(p), kHostFtpServer);
    ASSERT_EQ(ParseAttachParameter(Block("PR=http://squid:3128") + "h", p), 0u);
    EXPECT_EQ(HostTypeFrom(p), kHostHttpProxy);
    ASSERT_EQ(ParseAttachParameter(Block("PR=gate") + "h", p), 0u);
    EXPECT_EQ(HostTypeFrom(p), kHostFtpServer);
    ASSERT_EQ(ParseAttachParameter(std::string(kMetaHostMark), p), 0u);
    EXPECT_EQ(HostTypeFrom(p), kHostMeta);
}

}  // namespace
