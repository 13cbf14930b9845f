// The daemon's FTP error codes (0xEE00..0xEE0C) and which of them the
// "FTP Connection Error" box reports. Their texts are CONNVIEW's strings
// with the code as id.
#pragma once
#include "os2/types.h"

namespace connview {

inline constexpr LONG kFirstFtpError = 0xEE00;
inline constexpr LONG kLastFtpError = 0xEE0C;

// True for 0xEE00..0xEE0C.
bool IsFtpErrorCode(LONG code);
// True for the codes the box reports: host not found, no TCP connection,
// login failed, data connection broken, no port to bind, file not opened,
// file not read. False for every other value.
bool ErrorShowsBox(LONG code);

}  // namespace connview
