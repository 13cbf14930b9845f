// The attach command line of skiffattach and of skiffd's --attach:
//   X: [-o KEY[=VALUE]]... HOST[:PORT][;USER[;PASSWORD]]
// turned into the attach parameter that the kernel hands to the daemon:
// the option block (lead byte 0x01, entries separated by 0x01, ended by
// 0x02) when options are given, then the host part. Example:
//   X: -o PA -o L=2 -o S=/pub ftp.example.org;anonymous
#pragma once
#include <string>
#include <vector>

namespace os2::fsd {

struct AttachCommand {
    std::string device;     // "X:" or "X:\name"
    std::string parameter;  // the attach parameter, without its NUL
};

// Reads a command from words[at...]; `at` ends past the host word. False
// with a message for a missing device or host, an option key the daemon
// does not know, a host word that looks like an option, or a byte the
// parameter cannot carry (0x00 to 0x02).
bool ParseAttachCommand(const std::vector<std::string>& words, size_t& at, AttachCommand& out, std::string& error);

// The parameter with the password of its host part shown as "****".
std::string MaskedParameter(const std::string& parameter);

// Overwrites, in place, the password of a host word of a command line
// ("HOST[:PORT];USER;PASSWORD"), so that it does not stay readable for
// every user in the process's command line (/proc/<pid>/cmdline, ps): it
// becomes "****" followed by NUL bytes. Nothing for a word without one.
void HideCommandLinePassword(char* hostWord);

}  // namespace os2::fsd
