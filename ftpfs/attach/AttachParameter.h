// The attach parameter of a drive: an optional option block, then
// host[:port][;user[;password]]. It comes from the kernel's attach request or
// from a monitor on the pipe, so every field is bounded here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace skiffd {

// Lead byte of the option block; entries are separated by 0x01 and the block
// ends at 0x02.
inline constexpr char kOptionBlockLead = '\x01';
inline constexpr char kOptionSeparator = '\x01';
inline constexpr char kOptionBlockEnd = '\x02';
// Stands for ":" inside a host text.
inline constexpr char kHostColon = '\x1E';
// The host text that makes a META drive (no host name can be "*").
inline constexpr std::string_view kMetaHostMark = "*";

// Longest host, user, password, proxy, start directory and option texts
// (they were 100-byte fields with their NUL).
inline constexpr size_t kAttachFieldMax = 99;
// Most connections a host may have (its pool has this many slots).
inline constexpr int kMaxHostConnections = 500;

enum class ProxyKind : int { kNone = 0, kHttp = 1, kFtp = 2 };

struct AttachParameter {
    // Host part, with the login rules applied (1 part: port 21, anonymous).
    int hostParts = 0;  // 0 none, 1 host, 2 +port, 3 +user, 4 +password
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    bool hasPassword = false;
    bool meta = false;  // host part is the META mark

    // Options.
    int transferType = 0;  // A: 1, D: 2
    int listingKind = 1;   // C
    uint32_t driveSize = 0;  // DS, 512-byte units
    bool returnToStart = false;  // F
    int maxConnections = 100;    // L, at most kMaxHostConnections
    bool noCache = false;        // N
    bool passive = false;        // PA
    ProxyKind proxyKind = ProxyKind::kNone;  // PR
    std::string proxyHost;
    int proxyPort = 0;  // 0: the proxy kind's usual port
    std::string startDirectory;  // S
    int timeoutSec = 600;        // T
};

// Parses the parameter (it ends at its first NUL byte). Answers 0, or 87
// (ERROR_INVALID_PARAMETER) when a field is too long or a port is out of
// range; hostParts 0 means no host was named.
uint32_t ParseAttachParameter(std::string_view parameter, AttachParameter& out);

// The device of an attach: "X:" attaches drive X, "X:\name" attaches the
// sub-host name to the META drive X. A trailing backslash is dropped.
struct AttachDevice {
    char letter = 0;      // upper case
    std::string subHost;  // empty for a drive
};
// Answers 0, 15 (ERROR_INVALID_DRIVE) for a device that is not a letter A to
// Z followed by ":", or 87 for an over-long name.
uint32_t ParseAttachDevice(std::string_view device, AttachDevice& out);

// The parameter as it may be shown or traced: a password replaced by "****"
// and control bytes of the option block shown as "|".
std::string MaskedAttachParameter(std::string_view parameter);

}  // namespace skiffd
