// One try of a drive's login right after its attach, for the attach tools:
// the attach itself succeeds whatever the server says (a drive may be
// attached before its server is up), but the user learns at once when the
// login is refused or the server cannot be reached, with the server's reply.
#pragma once
#include <string>

namespace skiffd {

// Takes one connection of the drive's host (and gives it back), waiting at
// most `timeoutMs`. "" when it logged in (or the drive is a META drive,
// which logs in per sub-host); else a warning that says why not.
std::string ProbeDriveLogin(char letter, int timeoutMs);

inline constexpr int kLoginProbeMs = 10000;

}  // namespace skiffd
