// Any bytes as an HTTP proxy's answer to a download, arriving in pieces
// whose sizes the first byte picks: the head is read, then the body in the
// framing the head names. A head never takes more bytes than it has, and a
// body never gives more bytes than the stream holds.
#include "ftpfs/http/HttpBodyReader.h"
#include "ftpfs/http/HttpResponseHead.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    skiffd::SetTraceLevel(0);
    const size_t piece = size_t(data[0] % 16) + 1;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    size_t at = 0;
    skiffd::ReceiveFunction receive = [&](void* buffer, int want) {
        if (want <= 0) return 0;
        size_t n = std::min({size_t(want), piece, length - at});
        std::memcpy(buffer, bytes + at, n);
        at += n;
        return int(n);
    };
    skiffd::HttpResponseHead head;
    if (!skiffd::ReadResponseHead(1, receive, head)) return 0;
    if (head.status < 0 || head.status > 999 || at > length) std::abort();
    const size_t bodyStart = at;
    skiffd::HttpBodyReader body(receive, head);
    size_t delivered = 0;
    char buffer[97];
    for (int n; (n = body.Read(buffer, sizeof buffer)) > 0;) {
        if (n > int(sizeof buffer)) std::abort();
        delivered += size_t(n);
    }
    if (delivered > length - bodyStart) std::abort();
    return 0;
}
