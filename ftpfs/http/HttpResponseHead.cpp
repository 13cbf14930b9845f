/*
 * Reads the status and a few header fields of a proxy's answer and leaves the stream at the first
 * byte of the body. ReadResponseHead takes the version and status in fixed sizes, then gathers one
 * line at a time and gives each header line to TakeHeaderLine, which ignores those it does not
 * know. The fields are filled as lines arrive, so after a false answer head may be half filled.
 */
#include "ftpfs/http/HttpResponseHead.h"

#include "ftpfs/trace/Trace.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace skiffd {

namespace {

constexpr char kVersionPrefix[] = "HTTP/1";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)prefix[i])) return false;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A decimal number at the start of text; -1 when none stands there.
int64_t LeadingNumber(std::string_view text) {
    text = Trimmed(text);
    int64_t value = 0;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && value < (INT64_MAX - 9) / 10)
        value = value * 10 + (text[digits++] - '0');
    return digits == 0 ? -1 : value;
}

void TakeHeaderLine(uint32_t traceId, std::string_view line, HttpResponseHead& head) {
    static constexpr std::string_view kRange = "Content-range: bytes ";
    static constexpr std::string_view kLength = "Content-Length:";
    static constexpr std::string_view kEncoding = "Transfer-Encoding:";
    if (StartsWithNoCase(line, kRange)) {
        int64_t start = LeadingNumber(line.substr(kRange.size()));
        if (start >= 0) {
            head.rangeStart = start;
            if (Tracing())
                Trace("%08x:         Got range entry - starting from %lld\n", traceId, (long long)head.rangeStart);
        }
    } else if (StartsWithNoCase(line, kLength)) {
        // A value that does not begin with a digit gives -1, the same as no header.
        head.contentLength = LeadingNumber(line.substr(kLength.size()));
    } else if (StartsWithNoCase(line, kEncoding)) {
        // "chunked" is always the last coding when present.
        std::string_view codings = Trimmed(line.substr(kEncoding.size()));
        // Only the last 7 characters are compared, so "gzip, chunked" counts as chunked.
        head.chunked = codings.size() >= 7 && StartsWithNoCase(codings.substr(codings.size() - 7), "chunked");
    }
}

}  // namespace

int ReceiveExactly(const ReceiveFunction& receive, char* buffer, int size) {
    int done = 0;
    while (done < size) {
        // One receive may bring fewer bytes than asked, so each turn asks for what is still
        // missing.
        int n = receive(buffer + done, size - done);
        if (n <= 0) break;
        done += n;
    }
    return done;
}

bool ReadResponseHead(uint32_t traceId, const ReceiveFunction& receive, HttpResponseHead& head) {
    head = HttpResponseHead{};
    // Nine bytes hold "HTTP/1.1 " with its blank; the tenth stays 0 so that the trace can print it
    // as a string.
    char version[10] = {};
    if (ReceiveExactly(receive, version, 9) < 9) return false;
    // Compares only the 6 characters of "HTTP/1", so 1.0 and 1.1 both pass.
    if (std::memcmp(version, kVersionPrefix, sizeof kVersionPrefix - 1) != 0) return false;
    if (Tracing()) Trace("%08x:     Got http version:%s\n", traceId, version);
    char status[4] = {};
    if (ReceiveExactly(receive, status, 3) < 3) return false;
    for (char c : std::string_view(status, 3))
        if (c < '0' || c > '9') return false;
    head.status = std::atoi(status);
    if (Tracing()) {
        Trace("%08x:     Got response %i.\n", traceId, head.status);
        Trace("%08x:     Looking for range\n", traceId);
    }
    // The rest of the status line is read as the first header line. It
    // never ends the head, even when empty ("HTTP/1.1 200" without a
    // reason): the header lines would otherwise be taken for the body.
    std::string line;
    bool afterCr = false, statusLine = true;
    for (;;) {
        char c;
        if (receive(&c, 1) != 1) return false;
        // A CR is kept out of line, and the byte after it decides: LF completes the line, anything
        // else ends the reading with false.
        if (afterCr) {
            if (c != '\n') {
                if (Tracing()) Trace("%08x:     Error: \\r without \\n.\n", traceId);
                return false;
            }
            afterCr = false;
            if (line.empty() && !statusLine) return true;
            if (Tracing()) Trace("%08x:     Got header line: %s\n", traceId, line.c_str());
            if (!statusLine) TakeHeaderLine(traceId, line, head);
            statusLine = false;
            line.clear();
            continue;
        }
        if (c == '\r') {
            afterCr = true;
        } else if (c == '\n') {
            if (Tracing()) Trace("%08x:     Error: \\n without \\r.\n", traceId);
            return false;
        } else {
            line += c;
            // With the limit at 1024, a line fails on reaching 1023 bytes, which also bounds the
            // memory that a line without an end can take.
            if (line.size() >= size_t(kHttpHeaderLineMax - 1)) {
                if (Tracing()) Trace("%08x:     Error: Too long header line\n", traceId);
                return false;
            }
        }
    }
}

}  // namespace skiffd
