// FTP reply classes and the daemon's error codes of an FTP connection.
#pragma once
#include <cstdint>

namespace skiffd {

inline bool IsPreliminary(int reply) { return reply >= 100 && reply < 200; }  // 1xx
inline bool IsCompletion(int reply) { return reply >= 200 && reply < 300; }   // 2xx
inline bool IsIntermediate(int reply) { return reply >= 300 && reply < 400; } // 3xx

// Errors of an FtpConnection (announced as its property 8).
enum FtpError : uint32_t {
    kFtpNoError = 0,
    kFtpResolveFailed = 0xEE00,      // host name could not be resolved
    kFtpResolveTryAgain = 0xEE01,    // resolver answered TRY_AGAIN
    kFtpConnectFailed = 0xEE02,      // control, PASV, passive data or proxy connection failed
    kFtpLoginFailed = 0xEE03,        // greeting, USER or PASS refused, or no password
    kFtpDataBroken = 0xEE04,         // the previous data connection was found broken
    kFtpActiveFailed = 0xEE05,       // listening socket, its address or PORT failed
    kFtpTypeRefused = 0xEE06,        // TYPE refused beyond the retries
    kFtpCommandRefused = 0xEE07,     // CWD, RETR, STOR, APPE, LIST, NLST refused; no data connection; mode not possible
    kFtpSkipFailed = 0xEE08,         // skipping forward to the position failed
    kFtpTransferOpen = 0xEE09,       // a transfer is already open
    kFtpNoTransfer = 0xEE0A,         // read or write without an open transfer
    kFtpNotFtpHost = 0xEE0B,         // FTP login asked of a host that is not an FTP server
    kFtpReadOnWrite = 0xEE0C,        // read from a transfer opened for writing
};

}  // namespace skiffd
