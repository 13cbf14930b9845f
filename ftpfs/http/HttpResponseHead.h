// The head of an HTTP proxy's answer to a download: the status line and the
// header lines up to the empty line, read byte by byte so that not a byte
// of the body is taken with it.
#pragma once
#include <cstdint>
#include <functional>

namespace skiffd {

// One receive of at most size bytes: the count, 0 at the end of the
// stream, -1 on an error (the data connection's Receive).
using ReceiveFunction = std::function<int(void* buffer, int size)>;

// What the daemon takes from a response head.
struct HttpResponseHead {
    int status = 0;              // the three digits of the status line
    int64_t rangeStart = 0;      // "Content-range: bytes N-...": the body begins at byte N
    int64_t contentLength = -1;  // "Content-Length", -1 when absent
    bool chunked = false;        // "Transfer-Encoding: chunked"
};

// Header lines longer than this end the answer as malformed.
constexpr int kHttpHeaderLineMax = 1024;

// Reads the head: true when it was read whole up to its empty line. False
// (with the reason traced under traceId) when the stream ends first, the
// version is not "HTTP/1", a line ends in a bare CR or LF, or a line
// reaches kHttpHeaderLineMax - 1 bytes. The status is not judged here.
bool ReadResponseHead(uint32_t traceId, const ReceiveFunction& receive, HttpResponseHead& head);

// Reads exactly size bytes, gathering several receives: the count read,
// less than size when the stream ended or failed first.
int ReceiveExactly(const ReceiveFunction& receive, char* buffer, int size);

}  // namespace skiffd
