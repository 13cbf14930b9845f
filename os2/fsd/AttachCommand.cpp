/*
 * Turns command words into a drive and one parameter string, and hides the password in texts that
 * others may see. ParseAttachCommand checks each word before it joins options and host with
 * control bytes. The two password functions take the text after the second semicolon of the host
 * part as the password.
 */
#include "os2/fsd/AttachCommand.h"

#include <cctype>
#include <cstring>

namespace os2::fsd {
namespace {

constexpr char kOptionLead = '\x01';
constexpr char kOptionSeparator = '\x01';
constexpr char kOptionEnd = '\x02';

// Bytes up to 0x02 would read as the end of the string or as option marks. Refusing empty text
// also lets the callers index the first character.
bool Carriable(const std::string& text) {
    for (unsigned char c : text)
        if (c <= 0x02) return false;
    return !text.empty();
}

// The daemon knows its options by their first letter (D and P also by the
// second): A, C, D, DS, F, L, N, PA, PR, S, T. Any other key would be
// ignored without a word.
bool KnownOption(const std::string& option) {
    // Needs an option that passed Carriable: option[0] must exist and not be NUL, which strchr
    // below would find at the end of its list.
    const char first = char(std::toupper(static_cast<unsigned char>(option[0])));
    // "PR=x" gives 'R' here; "P" and "P=x" give NUL and are refused.
    const char second = option.size() > 1 && option[1] != '=' ? char(std::toupper(static_cast<unsigned char>(option[1]))) : '\0';
    if (first == 'P') return second == 'A' || second == 'R';
    return std::strchr("ACDFLNST", first) != nullptr;
}

}  // namespace

bool ParseAttachCommand(const std::vector<std::string>& words, size_t& at, AttachCommand& out, std::string& error) {
    out = {};
    if (at >= words.size()) {
        error = "no drive given";
        return false;
    }
    out.device = words[at++];
    if (out.device.size() < 2 || out.device[1] != ':' || !std::isalpha(static_cast<unsigned char>(out.device[0]))) {
        error = "not a drive: " + out.device;
        return false;
    }
    std::vector<std::string> options;
    while (at < words.size() && words[at] == "-o") {
        if (at + 1 >= words.size() || !Carriable(words[at + 1])) {
            error = "-o needs an option (KEY or KEY=VALUE)";
            return false;
        }
        if (!KnownOption(words[at + 1])) {
            error = "unknown attach option: " + words[at + 1] + " (A, C=, D, DS=, F, L=, N, PA, PR=, S=, T=)";
            return false;
        }
        options.push_back(words[at + 1]);
        at += 2;
    }
    if (at >= words.size() || !Carriable(words[at])) {
        error = "no host given";
        return false;
    }
    // Also catches a "-o" typed as something else, which ended the option loop above.
    if (words[at][0] == '-') {
        error = "unknown option: " + words[at];
        return false;
    }
    // Options PA and L=2 with host h give 0x01 PA 0x01 L=2 0x02 h; without options the parameter
    // is just h.
    if (!options.empty()) {
        out.parameter += kOptionLead;
        for (size_t i = 0; i < options.size(); ++i) {
            if (i) out.parameter += kOptionSeparator;
            out.parameter += options[i];
        }
        out.parameter += kOptionEnd;
    }
    out.parameter += words[at++];
    return true;
}

std::string MaskedParameter(const std::string& parameter) {
    // The search starts behind the option block, so a semicolon in an option value is not taken
    // for the one before the user.
    size_t host = parameter.find(kOptionEnd);
    host = host == std::string::npos ? 0 : host + 1;
    size_t user = parameter.find(';', host);
    if (user == std::string::npos) return parameter;
    size_t password = parameter.find(';', user + 1);
    if (password == std::string::npos) return parameter;
    return parameter.substr(0, password + 1) + "****";
}

void HideCommandLinePassword(char* hostWord) {
    if (!hostWord) return;
    char* user = std::strchr(hostWord, ';');
    char* password = user ? std::strchr(user + 1, ';') : nullptr;
    if (!password) return;
    ++password;
    // Measured before the loop, whose NUL bytes would shorten it; a password of two characters
    // becomes two stars.
    size_t length = std::strlen(password);
    for (size_t i = 0; i < length; ++i) password[i] = i < 4 ? '*' : '\0';
}

}  // namespace os2::fsd
