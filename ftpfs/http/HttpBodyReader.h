// The body of an HTTP proxy's answer as plain bytes. An HTTP/1.1 proxy may
// send it in chunks (squid does for files it gateways from FTP) or with a
// declared length; taking the chunk lines or a cut-off body for file
// content would corrupt the file, so they are decoded and checked here.
#pragma once
#include "ftpfs/http/HttpResponseHead.h"

#include <cstdint>
#include <string>

namespace skiffd {

class HttpBodyReader {
public:
    // Reads the body that follows the head through receive (which must
    // outlive the reader).
    HttpBodyReader(ReceiveFunction receive, const HttpResponseHead& head);

    // Bytes of the body (> 0, at most size); 0 at its proper end; -1 when
    // the body breaks off: the stream ends or fails before the declared
    // length or the last chunk, or a chunk line is malformed.
    int Read(void* buffer, int size);

private:
    enum class Framing { kUntilClose, kLength, kChunked };
    enum class ChunkState { kSize, kData, kDataEnd, kTrailer, kDone };
    static constexpr size_t kChunkLineMax = 1024;
    static constexpr size_t kBufferSize = 4096;

    int ReadChunked(char* buffer, int size);
    // One line of the chunk framing without its CR LF; false when the
    // stream fails first or the line is over-long.
    bool ReadLine(std::string& line);
    // Body bytes: first those already buffered, else one receive.
    int ReceiveSome(char* buffer, int size);

    ReceiveFunction receive_;
    Framing framing_;
    int64_t remaining_ = 0;  // kLength: body bytes left; kChunked: bytes left of this chunk
    ChunkState chunk_ = ChunkState::kSize;
    bool failed_ = false;
    char buffer_[kBufferSize];
    size_t bufferStart_ = 0, bufferEnd_ = 0;  // buffered bytes not yet taken
};

}  // namespace skiffd
