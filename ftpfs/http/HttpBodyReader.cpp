/*
 * Hands out the body of a proxy's answer piece by piece, stripped of its framing and checked for
 * an early end. The constructor picks the framing from the head; Read then passes bytes through,
 * counts down a declared length or steps through the chunk states. Reading a chunk line may take
 * body bytes into the buffer as well, so body reads empty that buffer before they call receive
 * again. Once a length or chunk framing is broken, later reads answer -1.
 */
#include "ftpfs/http/HttpBodyReader.h"

#include <algorithm>
#include <cstring>

namespace skiffd {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The size of a chunk line "hex[;extension]", -1 when it is none.
int64_t ChunkSize(const std::string& line) {
    int64_t size = 0;
    size_t i = 0;
    for (; i < line.size() && HexDigit(line[i]) >= 0; ++i) {
        // The largest size that passes, INT64_MAX >> 4, times 16 plus 15 is INT64_MAX, so the next
        // line cannot overflow.
        if (size > (INT64_MAX >> 4)) return -1;
        size = size * 16 + HexDigit(line[i]);
    }
    if (i == 0) return -1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // "1A;x" gives 1 * 16 + 10 = 26; anything but blanks or an extension after the digits makes
    // the line malformed.
    return i == line.size() || line[i] == ';' ? size : -1;
}

}  // namespace

HttpBodyReader::HttpBodyReader(ReceiveFunction receive, const HttpResponseHead& head)
    : receive_(std::move(receive)) {
    // Chunked wins over a declared length when the head has both.
    if (head.chunked) {
        framing_ = Framing::kChunked;
    } else if (head.contentLength >= 0) {
        framing_ = Framing::kLength;
        remaining_ = head.contentLength;
    } else {
        framing_ = Framing::kUntilClose;
    }
}

int HttpBodyReader::ReceiveSome(char* buffer, int size) {
    if (bufferStart_ < bufferEnd_) {
        size_t n = std::min(size_t(size), bufferEnd_ - bufferStart_);
        std::memcpy(buffer, buffer_ + bufferStart_, n);
        bufferStart_ += n;
        return int(n);
    }
    return receive_(buffer, size);
}

int HttpBodyReader::Read(void* buffer, int size) {
    if (failed_) return -1;
    if (size <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    switch (framing_) {
    case Framing::kUntilClose:
        return ReceiveSome(out, size);
    case Framing::kLength: {
        if (remaining_ == 0) return 0;
        int n = ReceiveSome(out, int(std::min<int64_t>(size, remaining_)));
        // A 0 from the stream is a failure here too, because remaining_ says that bytes are still
        // owed.
        if (n <= 0) {
            failed_ = true;
            return -1;
        }
        remaining_ -= n;
        return n;
    }
    case Framing::kChunked:
        return ReadChunked(out, size);
    }
    return -1;
}

bool HttpBodyReader::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        if (bufferStart_ == bufferEnd_) {
            int n = receive_(buffer_, int(kBufferSize));
            if (n <= 0) return false;
            bufferStart_ = 0;
            bufferEnd_ = size_t(n);
        }
        char c = buffer_[bufferStart_++];
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (line.size() >= kChunkLineMax) return false;
        line += c;
    }
}

int HttpBodyReader::ReadChunked(char* buffer, int size) {
    std::string line;
    for (;;) {
        // In this switch, continue moves on to the next state and break leads to the failure below
        // it.
        switch (chunk_) {
        case ChunkState::kSize: {
            int64_t chunkSize = ReadLine(line) ? ChunkSize(line) : -1;
            if (chunkSize < 0) break;
            remaining_ = chunkSize;
            chunk_ = chunkSize == 0 ? ChunkState::kTrailer : ChunkState::kData;
            continue;
        }
        case ChunkState::kData: {
            // Asks for no more than the chunk still holds: 26 bytes read 10 at a time come at best
            // as 10, 10 and 6, and the line after them is left for ReadLine.
            int n = ReceiveSome(buffer, int(std::min<int64_t>(size, remaining_)));
            if (n <= 0) break;
            remaining_ -= n;
            if (remaining_ == 0) chunk_ = ChunkState::kDataEnd;
            return n;
        }
        case ChunkState::kDataEnd:
            if (!ReadLine(line) || !line.empty()) break;
            chunk_ = ChunkState::kSize;
            continue;
        case ChunkState::kTrailer:
            if (!ReadLine(line)) break;
            if (line.empty()) chunk_ = ChunkState::kDone;
            continue;
        case ChunkState::kDone:
            return 0;
        }
        failed_ = true;
        return -1;
    }
}

}  // namespace skiffd
