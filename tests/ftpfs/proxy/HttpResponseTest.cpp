// The head and body of a proxy's answer, read from scripted byte streams
// that arrive in pieces of every size.
#include "ftpfs/http/HttpBodyReader.h"
#include "ftpfs/http/HttpResponseHead.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace skiffd;

namespace {

// A stream that hands out at most `piece` bytes per receive, then the end
// (0), or -1 when failAtEnd is set.
struct ScriptedStream {
    std::string bytes;
    size_t piece = 1 << 20;
    bool failAtEnd = false;
    size_t at = 0;
    int calls = 0;
    ReceiveFunction Receive() {
        return [this](void* buffer, int size) {
            ++calls;
            if (at == bytes.size()) return failAtEnd ? -1 : 0;
            size_t n = std::min({size_t(size), piece, bytes.size() - at});
            std::memcpy(buffer, bytes.data() + at, n);
            at += n;
            return int(n);
        };
    }
};

struct Quiet {
    Quiet() { SetTraceLevel(0); }
    ~Quiet() { SetTraceLevel(kDefaultTraceLevel); }
};

TEST(HttpResponseHead, HeadsThatAreReadWhole) {
    Quiet quiet;
    struct Case {
        std::string head;
        int status;
        int64_t rangeStart, contentLength;
        bool chunked;
    } cases[] = {
        {"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 1000-1999/2000\r\n\r\n", 206, 1000, -1, false},
        {"HTTP/1.1 206 x\r\nCONTENT-RANGE: BYTES 7-9/10\r\nContent-Length: 3\r\n\r\n", 206, 7, 3, false},
        {"HTTP/1.0 200 OK\r\nServer: s\r\n\r\n", 200, 0, -1, false},
        {"HTTP/1.1 200 Gatewaying\r\nTransfer-Encoding: chunked\r\n\r\n", 200, 0, -1, true},
        {"HTTP/1.1 200\r\nContent-Length: 12\r\n\r\n", 200, 0, 12, false},  // no reason phrase
        {"HTTP/1.1 302 Found\r\nLocation: ftp://elsewhere/\r\n\r\n", 302, 0, -1, false},
    };
    for (const Case& c : cases) {
        ScriptedStream stream{c.head + "BODY", 1};
        HttpResponseHead head;
        ASSERT_TRUE(ReadResponseHead(1, stream.Receive(), head)) << c.head;
        EXPECT_EQ(head.status, c.status) << c.head;
        EXPECT_EQ(head.rangeStart, c.rangeStart) << c.head;
        EXPECT_EQ(head.contentLength, c.contentLength) << c.head;
        EXPECT_EQ(head.chunked, c.chunked) << c.head;
        EXPECT_EQ(stream.bytes.substr(stream.at), "BODY") << "not a byte of the body is taken: " << c.head;
    }
}

TEST(HttpResponseHead, MalformedHeadsFail) {
    Quiet quiet;
    const std::string longLine = "HTTP/1.1 200 OK\r\nX: " + std::string(1100, 'a') + "\r\n\r\n";
    for (const std::string& text : {std::string("HTTP/1.1 200 OK\r\nServer: s\n\r\n"),  // bare LF
                                    std::string("HTTP/1.1 200 OK\rServer: s\r\n\r\n"),   // CR without LF
                                    std::string("ICY 200 OK\r\n\r\n"),                   // not HTTP/1
                                    std::string("HTTP/1.1 2x0 OK\r\n\r\n"),              // status not digits
                                    std::string("HTTP/1.1 200 OK\r\nServer: s\r\n"),     // ends before the empty line
                                    std::string("HTTP/1.1"), longLine}) {
        ScriptedStream stream{text};
        HttpResponseHead head;
        EXPECT_FALSE(ReadResponseHead(1, stream.Receive(), head)) << text.substr(0, 60);
    }
}

// The whole body as the reader gives it, with the last result (0 or -1).
std::string ReadAll(HttpBodyReader& reader, int chunk, int& last) {
    std::string out;
    char buffer[64];
    for (;;) {
        last = reader.Read(buffer, std::min(chunk, int(sizeof buffer)));
        if (last <= 0) return out;
        out.append(buffer, size_t(last));
    }
}

TEST(HttpBodyReader, BodiesOfEveryFraming) {
    struct Case {
        const char* what;
        HttpResponseHead head;
        std::string wire;
        std::string body;
        int end;  // 0 a proper end, -1 a broken-off body
    } cases[] = {
        {"until close", {200, 0, -1, false}, "hello world", "hello world", 0},
        {"declared length", {200, 0, 5, false}, "hello", "hello", 0},
        {"declared length cut short", {200, 0, 9, false}, "hello", "hello", -1},
        {"zero length", {200, 0, 0, false}, "", "", 0},
        {"chunks", {200, 0, -1, true}, "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", "hello world", 0},
        {"chunk extension, upper-case hex, trailer", {200, 0, -1, true},
         "A;name=v\r\n0123456789\r\n0\r\nTrailer: x\r\n\r\n", "0123456789", 0},
        {"chunks with bare LF lines", {200, 0, -1, true}, "3\nabc\n0\n\n", "abc", 0},
        {"chunks cut in the data", {200, 0, -1, true}, "5\r\nhel", "hel", -1},
        {"chunks without the last chunk", {200, 0, -1, true}, "5\r\nhello\r\n", "hello", -1},
        {"chunk size that is no number", {200, 0, -1, true}, "zz\r\nhello\r\n0\r\n\r\n", "", -1},
        {"chunk data longer than its size", {200, 0, -1, true}, "2\r\nhello\r\n0\r\n\r\n", "he", -1},
    };
    for (const Case& c : cases) {
        for (size_t piece : {size_t(1), size_t(3), size_t(4096)}) {
            for (int chunk : {1, 7, 64}) {
                ScriptedStream stream{c.wire, piece};
                HttpBodyReader reader(stream.Receive(), c.head);
                int last = 1;
                EXPECT_EQ(ReadAll(reader, chunk, last), c.body) << c.what << " piece " << piece;
                EXPECT_EQ(last, c.end) << c.what << " piece " << piece << " chunk " << chunk;
                EXPECT_EQ(reader.Read(&last, 1), c.end) << "the end is kept: " << c.what;
            }
        }
    }
}

TEST(HttpBodyReader, ChunkedBodyEndsWithoutWaitingForTheStream) {
    // The proxy may keep the connection open after the last chunk.
    ScriptedStream stream{"3\r\nabc\r\n0\r\n\r\n", 4096, true};
    HttpBodyReader reader(stream.Receive(), HttpResponseHead{200, 0, -1, true});
    int last = 1;
    EXPECT_EQ(ReadAll(reader, 64, last), "abc");
    EXPECT_EQ(last, 0);
}

}  // namespace
