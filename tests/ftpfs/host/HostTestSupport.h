// Helpers of the host tests: attach parameters, FS_ATTACH records sent
// through the kernel channel, and reading the trace log back.
#pragma once
#include "ftpfs/attach/AttachParameter.h"
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/support/KernelTestDriver.h"
#include "ftpfs/requests/RequestRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hosttest {

// The test name part of a server kind ("pyftpdlib", "vsftpd").
std::string KindName(const testing::TestParamInfo<ftptest::ServerKind>& info);

// An attach parameter: options ("L=2", "PA", ...) and the host part.
std::string Parameter(const std::vector<std::string>& options, const std::string& hostPart);
// The host part that logs into the test server on 127.0.0.1.
std::string LoginHostPart(uint16_t port, const std::string& user, const std::string& password);

// The answer of an FS_ATTACH with the flag, device and data bytes; the
// handle areas are the given vpfsd (attach: zero).
ftptest::Answer SendAttach(ftptest::KernelTestDriver& driver, uint16_t flag, const std::string& device,
                           const std::string& data, const skiffd::HandleData& vpfsd = {}, uint16_t length = 0);

// The trace log, written to a file of a temporary directory while the
// object lives (trace level as given; the console stays quiet).
class TraceCapture {
public:
    explicit TraceCapture(int32_t level);
    ~TraceCapture();
    std::string Text() const;
    size_t Count(const std::string& needle) const;

private:
    std::string dir_, file_;
};

}  // namespace hosttest
