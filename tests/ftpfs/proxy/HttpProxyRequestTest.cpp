// The request texts of proxy transfers and the names they refuse.
#include "ftpfs/http/HttpProxyRequest.h"

#include <gtest/gtest.h>

using namespace skiffd;

namespace {

ProxyRequestParts Download(std::string path, int64_t position) {
    ProxyRequestParts p;
    p.host = "ftp.example";
    p.port = 21;
    p.path = std::move(path);
    p.position = position;
    return p;
}

TEST(HttpProxyRequest, RequestTexts) {
    ProxyRequestParts withUser = Download("/pub/a b.txt", 0);
    withUser.user = "u";
    withUser.password = "pw";
    ProxyRequestParts noCache = Download("/", 1000);
    noCache.noCache = true;
    ProxyRequestParts emptyPassword = Download("/f", 0);
    emptyPassword.user = "u";
    ProxyRequestParts upload = Download("/up.bin", 77);
    upload.upload = true;
    ProxyRequestParts sized = upload;
    sized.uploadLength = 5000;
    struct Case {
        const char* what;
        ProxyRequestParts parts;
        std::string text;
    } cases[] = {
        {"user and encoded path", withUser,
         "GET ftp://u:pw@ftp.example:21/pub/a%20b.txt HTTP/1.1\r\nUser-Agent: SKIFF/0.04b.770\r\n"
         "Connection: close\r\nRange: bytes=0-\r\n\r\n"},
        {"no user, N option, range", noCache,
         "GET ftp://ftp.example:21/ HTTP/1.1\r\nUser-Agent: SKIFF/0.04b.770\r\nConnection: close\r\n"
         "Range: bytes=1000-\r\nCache-control: no-cache\r\nPragma: no-cache\r\n\r\n"},
        {"user without password", emptyPassword,
         "GET ftp://u:@ftp.example:21/f HTTP/1.1\r\nUser-Agent: SKIFF/0.04b.770\r\n"
         "Connection: close\r\nRange: bytes=0-\r\n\r\n"},
        {"upload of unknown length", upload,
         "PUT ftp://ftp.example:21/up.bin HTTP/1.0\r\nUser-Agent: SKIFF/0.04b.770\r\n\r\n"},
        {"upload of known length", sized,
         "PUT ftp://ftp.example:21/up.bin HTTP/1.0\r\nUser-Agent: SKIFF/0.04b.770\r\nContent-Length: 5000\r\n\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildProxyRequest(c.parts, false), c.text) << c.what;
}

TEST(HttpProxyRequest, UserPartIsEncodedSoTheHostStaysTheSame) {
    ProxyRequestParts p = Download("/a#b?c;d", 0);
    p.user = "u@x/#";
    p.password = "p@ss:/#?\r\nX: y";
    std::string text = BuildProxyRequest(p, false);
    EXPECT_EQ(text.substr(0, text.find(' ', 4)),
              "GET ftp://u%40x%2F%23:p%40ss%3A%2F%23%3F%0D%0AX%3A%20y@ftp.example:21/a%23b%3Fc%3Bd");
    EXPECT_EQ(text.find("\r\nX:"), std::string::npos);
}

TEST(HttpProxyRequest, MaskedTextHidesThePassword) {
    ProxyRequestParts p = Download("/f", 0);
    p.user = "u";
    p.password = "topsecret";
    std::string masked = BuildProxyRequest(p, true);
    EXPECT_EQ(masked.find("topsecret"), std::string::npos);
    EXPECT_EQ(masked.rfind("GET ftp://u:****@ftp.example:21/f HTTP/1.1\r\n", 0), 0u) << masked;
}

TEST(HttpProxyRequest, NamesThatCannotTravelInAUrl) {
    struct Case {
        std::string text;
        bool path, host;
    } cases[] = {
        {"/pub/a b#?.txt", true, false},
        {"ftp.example", true, true},
        {"10.0.0.1", true, true},
        {"/a\r\nDELE b", false, false},
        {"a\nb", false, false},
        {std::string("a\0b", 3), false, false},
        {"a\x7f", false, false},
        {"evil.example/x", true, false},
        {"user@evil.example", true, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeProxyPath(c.text), c.path) << c.text;
        EXPECT_EQ(IsSafeProxyHost(c.text), c.host) << c.text;
    }
}

}  // namespace
