// The request text with which an FTP connection of an HTTP proxy host asks
// the proxy for an "ftp://" URL: GET with a byte range for downloads (files
// and listings), PUT for uploads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace skiffd {

// What a proxy request is made of.
struct ProxyRequestParts {
    bool upload = false;       // PUT (open mode 1); else GET
    std::string user;          // empty: the URL has no user part
    std::string password;      // used only with a user
    std::string host;          // the FTP server named in the URL
    int port = 21;
    std::string path;          // remote path, beginning with '/'
    int64_t position = 0;      // first byte wanted by a download
    bool noCache = false;      // N option: ask the proxy not to answer from its cache
    int64_t uploadLength = -1; // bytes an upload sends, -1 when not known
};

// The version and build that the User-Agent header names.
constexpr const char* kSkiffVersion = "0.04b";
constexpr const char* kSkiffBuild = "770";

// The request text: user and password percent-encoded in the user part, the
// path by UrlEncode. An upload of known length declares it with
// Content-Length, so the proxy knows where the body ends. With maskPassword
// the password is shown as "****" (for traces).
std::string BuildProxyRequest(const ProxyRequestParts& parts, bool maskPassword);

// True when a path can travel in a proxy URL: no CR, LF, NUL or other
// control byte. The proxy decodes the URL into its own FTP commands, so an
// encoded CR LF would still end one of them.
bool IsSafeProxyPath(std::string_view path);
// True when a host name can stand in a proxy URL as it is: not empty, and
// no control byte, blank or one of "/?#@\\" that would end the host part.
bool IsSafeProxyHost(std::string_view host);

}  // namespace skiffd
