/*
 * Turns reply text into a code or an address, testing each character before using it, so a short
 * or malformed line is refused without reading past its NUL.
 */
#include "ftpfs/ftp/FtpReplyParser.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstring>

namespace skiffd {

int FinalReplyCode(const char* line) {
    bool final = std::isdigit((unsigned char)line[0]) && std::isdigit((unsigned char)line[1]) &&
                 std::isdigit((unsigned char)line[2]) && line[3] == ' ';
    return final ? (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0') : -1;
}

bool ParsePassiveReply(const char* reply, sockaddr_in& out) {
    const char* p = std::strchr(reply, '(');
    if (!p) return false;
    ++p;
    int n[6];
    for (int i = 0; i < 6; ++i) {
        while (*p == ' ') ++p;
        if (!std::isdigit((unsigned char)*p)) return false;
        long v = 0;
        int digits = 0;
        while (std::isdigit((unsigned char)*p)) {
            v = v * 10 + (*p++ - '0');
            // Giving up at the fourth digit keeps v from overflowing on a long run of digits
            // before the range test below.
            if (++digits > 3) return false;
        }
        if (v > 255) return false;
        n[i] = int(v);
        while (*p == ' ') ++p;
        if (i < 5 && *p++ != ',') return false;
    }
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(uint32_t(n[0]) << 24 | uint32_t(n[1]) << 16 | uint32_t(n[2]) << 8 | uint32_t(n[3]));
    // The port comes high byte first: "19,137" gives 19 * 256 + 137 = 5001.
    out.sin_port = htons(uint16_t(n[4] << 8 | n[5]));
    return true;
}

}  // namespace skiffd
