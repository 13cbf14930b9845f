/*
 * Parses the text of an attach into bounded fields. ParseAttachParameter first runs the optional
 * option block through ApplyOption, entry by entry, and then hands the remaining text to
 * ParseHostPart; the first nonzero code ends the parse. ParseAttachDevice splits the drive letter
 * from a sub-host name, and MaskedAttachParameter walks the same layout again to build a text for
 * display.
 */
#include "ftpfs/attach/AttachParameter.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace skiffd {

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kInvalidDrive = 15;
constexpr uint32_t kInvalidParameter = 87;

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading decimal digits, 0 when there are none; saturates instead of
// overflowing.
int64_t LeadingNumber(std::string_view text, size_t* digits = nullptr) {
    int64_t n = 0;
    size_t i = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Clamping at each digit keeps n * 10 + 9 far inside 64 bits; a port of 99999999999
        // becomes INT_MAX and still fails the 65535 check.
        n = std::min<int64_t>(n * 10 + (text[i] - '0'), INT_MAX);
    }
    if (digits) *digits = i;
    return n;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Upper(text[i]) != Upper(prefix[i])) return false;
    return true;
}

uint32_t ParseProxy(std::string_view value, AttachParameter& out) {
    std::string_view rest = value;
    if (StartsWithNoCase(rest, "http://")) {
        out.proxyKind = ProxyKind::kHttp;
        rest.remove_prefix(7);
    } else {
        out.proxyKind = ProxyKind::kFtp;
        if (StartsWithNoCase(rest, "ftp://")) rest.remove_prefix(6);
    }
    // "http://proxy:8080/" names the same proxy as "http://proxy:8080".
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    size_t lastSlash = rest.rfind('/');
    size_t from = lastSlash == std::string_view::npos ? 0 : lastSlash + 1;
    size_t colon = rest.find(':', from);
    out.proxyHost = std::string(rest.substr(0, colon));
    out.proxyPort = 0;
    if (colon != std::string_view::npos) {
        int64_t port = LeadingNumber(rest.substr(colon + 1));
        if (port > 65535) return kInvalidParameter;
        out.proxyPort = static_cast<int>(port);
    }
    if (out.proxyHost.empty()) out.proxyKind = ProxyKind::kNone;
    return kOk;
}

// Only the first letter decides, plus the second for D and P, in either case, so "Timeout=30"
// works as T. Unknown keys are ignored, and a repeated option overwrites the earlier one.
uint32_t ApplyOption(std::string_view key, std::string_view value, AttachParameter& out) {
    if (key.empty()) return kOk;
    char first = Upper(key[0]);
    char second = key.size() > 1 ? Upper(key[1]) : '\0';
    switch (first) {
    // A and plain D write the same field, so the later of the two counts.
    case 'A': out.transferType = 1; break;
    case 'C': out.listingKind = static_cast<int>(LeadingNumber(value)); break;
    case 'D':
        if (second == 'S')
            out.driveSize = static_cast<uint32_t>(LeadingNumber(value));
        else
            out.transferType = 2;
        break;
    case 'F': out.returnToStart = true; break;
    case 'L':
        out.maxConnections =
            static_cast<int>(std::min<int64_t>(LeadingNumber(value), kMaxHostConnections));
        break;
    case 'N': out.noCache = true; break;
    case 'P':
        if (second == 'A') out.passive = true;
        else if (second == 'R') return ParseProxy(value, out);
        break;
    case 'S': out.startDirectory = std::string(value); break;
    case 'T': out.timeoutSec = static_cast<int>(LeadingNumber(value)); break;
    default: break;
    }
    return kOk;
}

bool EndsOptionText(char c) { return c == '\0' || c == kOptionSeparator || c == kOptionBlockEnd; }

// Parses the option block at the start of text; answers the host part after it.
uint32_t ParseOptionBlock(std::string_view text, AttachParameter& out, std::string_view& hostPart) {
    // With 01 and 02 as the control bytes, 01 "PA" 01 "T=30" 02 "host" sets passive and 30 seconds
    // and leaves "host". An entry splits at its first "=", so a value may hold further ones.
    size_t i = 1;  // past the lead byte
    while (i < text.size()) {
        // Without an end byte the block takes the whole text, the host part is empty and hostParts
        // stays 0.
        if (text[i] == kOptionBlockEnd) { ++i; break; }
        if (text[i] == kOptionSeparator) { ++i; continue; }
        size_t keyStart = i;
        while (i < text.size() && !EndsOptionText(text[i]) && text[i] != '=') ++i;
        std::string_view key = text.substr(keyStart, i - keyStart);
        std::string_view value;
        if (i < text.size() && text[i] == '=') {
            size_t valueStart = ++i;
            while (i < text.size() && !EndsOptionText(text[i])) ++i;
            value = text.substr(valueStart, i - valueStart);
        }
        if (key.size() > kAttachFieldMax || value.size() > kAttachFieldMax) return kInvalidParameter;
        if (uint32_t rc = ApplyOption(key, value, out)) return rc;
    }
    hostPart = text.substr(std::min(i, text.size()));
    return kOk;
}

uint32_t ParseHostPart(std::string_view text, AttachParameter& out) {
    // The split comes before kHostColon is replaced, so a colon restored in the host is never
    // taken for the start of a port.
    size_t hostEnd = text.find_first_of(":;");
    std::string host(text.substr(0, hostEnd));
    std::replace(host.begin(), host.end(), kHostColon, ':');
    if (host.size() > kAttachFieldMax) return kInvalidParameter;
    // Succeeds without reading a port, user or password that may follow.
    if (host.empty()) { out.hostParts = 0; return kOk; }
    out.host = std::move(host);
    out.meta = out.host == kMetaHostMark;
    int parts = 1;
    int port = 0;
    size_t pos = hostEnd;
    if (pos != std::string_view::npos && text[pos] == ':') {
        parts = 2;
        // "host:" gives port 0 and "host:21abc" gives 21; whatever stands between the digits and
        // the next ";" is dropped.
        int64_t n = LeadingNumber(text.substr(pos + 1));
        if (n > 65535) return kInvalidParameter;
        port = static_cast<int>(n);
        pos = text.find(';', pos + 1);
    }
    if (pos != std::string_view::npos) {  // at ";"
        parts = 3;
        size_t userEnd = text.find(';', pos + 1);
        out.user = std::string(text.substr(pos + 1, userEnd == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : userEnd - pos - 1));
        if (userEnd != std::string_view::npos) {
            parts = 4;
            // Takes all the remaining text, so a password may contain ";". hasPassword tells an
            // empty password from one that was not given.
            out.password = std::string(text.substr(userEnd + 1));
            out.hasPassword = true;
        }
        if (out.user.size() > kAttachFieldMax || out.password.size() > kAttachFieldMax)
            return kInvalidParameter;
    }
    // This is the position of the last field present, not a count: "host;bob" gives 3 and port 0,
    // since only a lone host gets 21. "host:2121" gives 2 and the anonymous user.
    out.hostParts = parts;
    out.port = parts == 1 ? 21 : port;
    if (parts < 3) out.user = "anonymous";
    return kOk;
}

}  // namespace

uint32_t ParseAttachParameter(std::string_view parameter, AttachParameter& out) {
    // Starting from the defaults keeps nothing of an earlier parse; after an error, out may be
    // partly filled.
    out = AttachParameter{};
    parameter = parameter.substr(0, parameter.find('\0'));
    std::string_view hostPart = parameter;
    if (!parameter.empty() && parameter[0] == kOptionBlockLead) {
        if (uint32_t rc = ParseOptionBlock(parameter, out, hostPart)) return rc;
    }
    if (out.startDirectory.size() > kAttachFieldMax || out.proxyHost.size() > kAttachFieldMax)
        return kInvalidParameter;
    return ParseHostPart(hostPart, out);
}

uint32_t ParseAttachDevice(std::string_view device, AttachDevice& out) {
    out = AttachDevice{};
    device = device.substr(0, device.find('\0'));
    // Only one backslash is dropped: "x:\" becomes drive X, but "x:\\" still ends in one and is
    // refused below for its empty name.
    if (!device.empty() && device.back() == '\\') device.remove_suffix(1);
    if (device.size() < 2 || device[1] != ':') return kInvalidDrive;
    char letter = Upper(device[0]);
    if (letter < 'A' || letter > 'Z') return kInvalidDrive;
    out.letter = letter;
    if (device.size() == 2) return kOk;
    if (device[2] != '\\' || device.size() == 3) return kInvalidDrive;
    std::string_view name = device.substr(3);
    if (name.size() > kAttachFieldMax) return kInvalidParameter;
    out.subHost = std::string(name);
    return kOk;
}

std::string MaskedAttachParameter(std::string_view parameter) {
    parameter = parameter.substr(0, parameter.find('\0'));
    std::string_view hostPart = parameter;
    std::string shown;
    if (!parameter.empty() && parameter[0] == kOptionBlockLead) {
        size_t end = parameter.find(kOptionBlockEnd);
        size_t blockEnd = end == std::string_view::npos ? parameter.size() : end + 1;
        // Separator and end byte both turn into "|", and the lead byte does too because it equals
        // the separator.
        for (char c : parameter.substr(0, blockEnd))
            shown += (c == kOptionSeparator || c == kOptionBlockEnd) ? '|' : c;
        hostPart = parameter.substr(blockEnd);
    }
    // host[:port];user;password - everything after the second ";" is the password.
    size_t firstSemi = hostPart.find(';');
    // Splits where ParseHostPart does, so "h;bob;a;b" shows as "h;bob;****", and an empty password
    // after the second ";" shows the same stars.
    size_t secondSemi =
        firstSemi == std::string_view::npos ? std::string_view::npos : hostPart.find(';', firstSemi + 1);
    if (secondSemi == std::string_view::npos) {
        shown += hostPart;
    } else {
        shown += hostPart.substr(0, secondSemi + 1);
        shown += "****";
    }
    return shown;
}

}  // namespace skiffd
