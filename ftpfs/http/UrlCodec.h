// Escaping of URL text for the HTTP proxy and unescaping of names read from
// HTML listings.
#pragma once
#include <string>
#include <string_view>

namespace skiffd {

// Percent-encodes (upper-case hex) blank < > " % { } | \ ^ [ ] ` ; # ? and
// every byte below 0x20 or from 0x7F on; copies every other byte. The
// control bytes (CR, LF) could otherwise end a request line, and "#", "?"
// and ";" would make the proxy fetch a different resource.
std::string UrlEncode(std::string_view text);
// Percent-encodes every byte of a user name or password for the user part
// of a URL except letters, digits and "-._~", so that "@", ":", "/", "#"
// and CR LF in a password cannot move the request to another host, path or
// header.
std::string UrlEncodeUserInfo(std::string_view text);
// Turns "%" and two hex digits (either case) into their byte; any other "%"
// is kept as it is.
std::string UrlDecode(std::string_view text);

}  // namespace skiffd
