/*
 * Escapes text for proxy URLs and undoes such escapes. Both encoders share PercentEncode and
 * differ only in the test that says which bytes may stay.
 */
#include "ftpfs/http/UrlCodec.h"

#include <cstring>

namespace skiffd {

static bool MustEscape(unsigned char c) {
    // The first test also catches NUL, which strchr would find at the end of its list. "/" is not
    // listed, so path separators stay.
    return c < 0x20 || c >= 0x7F || std::strchr(" <>\"%{}|\\^[]`;#?", c) != nullptr;
}

static bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-._~", c);
}

template <typename Keep>
static std::string PercentEncode(std::string_view text, Keep keep) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // IsUnreserved answers true for NUL because strchr matches the terminator, so NUL is
        // excluded here.
        if (c != 0 && keep(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string UrlEncode(std::string_view text) {
    return PercentEncode(text, [](unsigned char c) { return !MustEscape(c); });
}

std::string UrlEncodeUserInfo(std::string_view text) { return PercentEncode(text, IsUnreserved); }

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "%4a" becomes 4 * 16 + 10 = 74, the letter J. Decoding is done once: "%2541" gives
        // "%41".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace skiffd
