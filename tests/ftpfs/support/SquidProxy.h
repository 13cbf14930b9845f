// Debian's squid for the tests, started on 127.0.0.1 with an ephemeral port
// as an HTTP proxy whose FTP gateway reaches the loopback FTP test servers,
// caching nothing and logging nowhere; stopped (with its directory removed)
// by the destructor. Typical use:
//   auto squid = SquidProxy::Start();
//   if (!squid) TW_SKIP_WITHOUT_PEER() << SquidProxy::LastError();
//   ... PR=http://127.0.0.1:<squid->Port()> ...
#pragma once
#include "tests/support/MissingPeer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace ftptest {

class SquidProxy {
public:
    // The running proxy, or nullptr when squid is missing or did not start.
    static std::unique_ptr<SquidProxy> Start();
    static std::string LastError();
    ~SquidProxy();

    uint16_t Port() const { return port_; }
    // The proxy's answer to a request sent as it stands (HTTP/1.0 keeps it
    // unchunked): status line, headers and body; empty when none came.
    std::string Fetch(const std::string& request) const;
    // The body of "GET url HTTP/1.0".
    std::string Get(const std::string& url) const;

private:
    SquidProxy() = default;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string dir_;
};

}  // namespace ftptest
