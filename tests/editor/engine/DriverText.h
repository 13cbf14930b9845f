// Text arguments and output of the script driver: C escapes (\n \r \t
// \\ \0 \xNN) read in, and bytes written back in the same form.
#pragma once
#include <cstdio>
#include <string>

// Each backslash takes the character after it along, so an unknown escape yields that character:
// \" gives a quote, which brings back what Escape wrote. A backslash that ends the string stays as
// it is.
inline std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        char c = s[++i];
        switch (c) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case '0': out.push_back('\0'); break;
            case 'x':
                // Both digits must be there: for \x41, i stands on the x and the digits at i + 1
                // and i + 2 give 'A'. With fewer left, only the \x is dropped.
                if (i + 2 < s.size()) {
                    out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
                    i += 2;
                }
                break;
            default: out.push_back(c);
        }
    }
    return out;
}

inline std::string Escape(const std::string& s) {
    std::string out;
    // As unsigned values, bytes from 128 up pass the test c > 126 and print as two hex digits,
    // such as \xE4.
    for (unsigned char c : s) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            default:
                if (c < 32 || c > 126) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out;
}
