#include "ftpmon/ErrorTable.h"

namespace connview {

namespace {
// The box column, by code - 0xEE00.
constexpr bool kShowsBox[] = {
    true,   // 0xEE00 Host not found.
    false,  // 0xEE01 Unable to resolve at this time.
    true,   // 0xEE02 Can not establish TCP connection.
    true,   // 0xEE03 Login failed.
    true,   // 0xEE04 Data connection broken.
    true,   // 0xEE05 Unable to bind to port.
    false,  // 0xEE06 Server doesn't support binary mode.
    true,   // 0xEE07 Can not open file.
    true,   // 0xEE08 Can not read file.
    false,  // 0xEE09 Already open.
    false,  // 0xEE0A File not open.
    false,  // 0xEE0B No data connection for HTTP.
    false,  // 0xEE0C Invalid function called.
};
static_assert(sizeof kShowsBox / sizeof kShowsBox[0] == kLastFtpError - kFirstFtpError + 1);
}  // namespace

bool IsFtpErrorCode(LONG code) { return code >= kFirstFtpError && code <= kLastFtpError; }

bool ErrorShowsBox(LONG code) { return IsFtpErrorCode(code) && kShowsBox[code - kFirstFtpError]; }

}  // namespace connview
