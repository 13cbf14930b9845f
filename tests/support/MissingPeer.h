// A test that needs a real peer (an FTP server, squid, a FUSE mount, an X
// server, a print spooler ...) and cannot have it here skips with the
// reason. With TW_REQUIRE_PEERS=1 (set by CI) the same test fails instead,
// so that a machine without a peer never passes that peer's cases unseen.
//   auto squid = SquidProxy::Start();
//   if (!squid) TW_SKIP_WITHOUT_PEER() << SquidProxy::LastError();
// Like TW_SKIP_WITHOUT_PEER() it returns from the function it stands in (a test body
// or SetUp()).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace twtest {

inline bool PeersRequired() {
    const char* value = std::getenv("TW_REQUIRE_PEERS");
    return value && *value && std::strcmp(value, "0") != 0;
}

inline ::testing::TestPartResult::Type MissingPeerResult() {
    return PeersRequired() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

inline const char* MissingPeerHeading() {
    return PeersRequired() ? "a peer this test needs is missing, and TW_REQUIRE_PEERS is set:" : "";
}

}  // namespace twtest

#define TW_SKIP_WITHOUT_PEER() return GTEST_MESSAGE_(::twtest::MissingPeerHeading(), ::twtest::MissingPeerResult())
