/*
 * Builds the text of a proxy request and offers checks for the host and path that go into its URL.
 * BuildProxyRequest does not call these checks, and it writes the host unescaped.
 */
#include "ftpfs/http/HttpProxyRequest.h"

#include "ftpfs/http/UrlCodec.h"

#include <cstring>

namespace skiffd {

std::string BuildProxyRequest(const ProxyRequestParts& parts, bool maskPassword) {
    std::string request = parts.upload ? "PUT ftp://" : "GET ftp://";
    if (!parts.user.empty()) {
        request += UrlEncodeUserInfo(parts.user);
        request += ':';
        request += maskPassword ? std::string("****") : UrlEncodeUserInfo(parts.password);
        request += '@';
    }
    request += parts.host;
    request += ':';
    request += std::to_string(parts.port);
    request += UrlEncode(parts.path);
    std::string agent = std::string("User-Agent: SKIFF/") + kSkiffVersion + "." + kSkiffBuild + "\r\n";
    if (parts.upload) {
        request += " HTTP/1.0\r\n" + agent;
        if (parts.uploadLength >= 0) request += "Content-Length: " + std::to_string(parts.uploadLength) + "\r\n";
        request += "\r\n";
    } else {
        // The range is open-ended: position 1000 asks for "bytes=1000-", everything from byte 1000
        // on.
        request += " HTTP/1.1\r\n" + agent + "Connection: close\r\nRange: bytes=" + std::to_string(parts.position) +
                   "-\r\n";
        if (parts.noCache) request += "Cache-control: no-cache\r\nPragma: no-cache\r\n";
        request += "\r\n";
    }
    return request;
}

bool IsSafeProxyPath(std::string_view path) {
    for (char c : path) {
        // As a signed char, a byte from 0x80 on would be negative and refused as a control byte.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

bool IsSafeProxyHost(std::string_view host) {
    // The path check also refuses NUL, which strchr below would otherwise match as the end of its
    // list.
    if (host.empty() || !IsSafeProxyPath(host)) return false;
    for (char c : host)
        if (c == ' ' || std::strchr("/?#@\\", c)) return false;
    return true;
}

}  // namespace skiffd
