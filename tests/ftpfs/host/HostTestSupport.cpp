/*
 * Builds attach parameters, sends FS_ATTACH records through a test driver and captures the trace
 * log for the host tests. A test joins options and a host part into one parameter, and SendAttach
 * puts it behind the record as zero-terminated data and hands back the answer. TraceCapture
 * redirects the process-wide trace settings while it lives, so two of them must not overlap.
 */
#include "tests/ftpfs/host/HostTestSupport.h"

#include "ftpfs/trace/Trace.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace hosttest {

std::string KindName(const testing::TestParamInfo<ftptest::ServerKind>& info) {
    std::string name = ftptest::ServerName(info.param);
    // gtest accepts only letters, digits and underscores in the name of a parameterized test, so
    // hyphens are taken out.
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

std::string Parameter(const std::vector<std::string>& options, const std::string& hostPart) {
    // Without options there is no block at all, not an empty one. With {"L=2", "PA"} the result is
    // the lead, "L=2", the separator, "PA", the end mark and then the host part.
    if (options.empty()) return hostPart;
    std::string p(1, skiffd::kOptionBlockLead);
    for (size_t i = 0; i < options.size(); ++i) {
        if (i) p += skiffd::kOptionSeparator;
        p += options[i];
    }
    return p + skiffd::kOptionBlockEnd + hostPart;
}

std::string LoginHostPart(uint16_t port, const std::string& user, const std::string& password) {
    return "127.0.0.1:" + std::to_string(port) + ";" + user + ";" + password;
}

ftptest::Answer SendAttach(ftptest::KernelTestDriver& driver, uint16_t flag, const std::string& device,
                           const std::string& data, const skiffd::HandleData& vpfsd, uint16_t length) {
    namespace f = skiffd::rec::Attach;
    skiffd::RequestRecord r = driver.Make(skiffd::FS_ATTACH);
    r.SetU16(f::Flag, flag);
    vpfsd.Write(r, f::Vpfsd);
    r.SetText(f::Device, device);
    std::vector<uint8_t> bytes(data.begin(), data.end());
    bytes.push_back(0);
    // A length of 0 means the real size including the closing zero. Any other value is announced
    // as given, so a query can ask for 64 bytes while sending one.
    r.SetU16(f::DataLength, length ? length : uint16_t(bytes.size()));
    auto answer = driver.Send(r, bytes);
    if (!answer) return ftptest::Answer{r, {}};
    return *answer;
}

TraceCapture::TraceCapture(int32_t level) {
    // mkdtemp writes the final name into its argument, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/hosttraceXXXXXX";
    dir_ = mkdtemp(pattern);
    file_ = dir_ + "/trace.log";
    skiffd::SetTraceToStdout(false);
    skiffd::SetTraceLog(file_, "", 0);
    skiffd::SetTraceLevel(level);
}

TraceCapture::~TraceCapture() {
    // Logging is taken off the file before its directory is removed. The error code overload keeps
    // a failed removal from throwing out of the destructor.
    skiffd::SetTraceLevel(0);
    skiffd::SetTraceLog("", "", 0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::string TraceCapture::Text() const {
    std::ifstream in(file_);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t TraceCapture::Count(const std::string& needle) const {
    std::string text = Text();
    size_t n = 0;
    // The search goes on one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace hosttest
