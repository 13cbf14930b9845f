// Hand-made EA values for the tests: words little-endian, as files hold them.
#pragma once
#include "os2/types.h"
#include <initializer_list>
#include <string>
#include <vector>

namespace eatest {

using Bytes = std::vector<BYTE>;

struct Value {
    Bytes b;
    Value& W(unsigned w) {
        b.push_back(BYTE(w & 0xFF));
        b.push_back(BYTE((w >> 8) & 0xFF));
        return *this;
    }
    Value& L(unsigned long v) { return W(unsigned(v & 0xFFFF)).W(unsigned(v >> 16)); }
    Value& S(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Value& Z(const std::string& s) { return S(s).Raw({0}); }
    Value& Raw(std::initializer_list<BYTE> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
    Value& Append(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // A typed entry: type, length, data.
    Value& Typed(unsigned type, const std::string& data) { return W(type).W(unsigned(data.size())).S(data); }
    operator Bytes() const { return b; }
};

// An EAT_MVMT of ASCII texts (normal header, code page 437).
inline Bytes Mvmt(std::initializer_list<std::string> texts, unsigned codePage = 437) {
    Value v;
    v.W(0xFFDF).W(codePage).W(unsigned(texts.size()));
    for (const std::string& t : texts) v.Typed(0xFFFD, t);
    return v;
}

// An EAT_MVST of ASCII texts: the common type, then length and text.
inline Bytes Mvst(std::initializer_list<std::string> texts, unsigned codePage = 850) {
    Value v;
    v.W(0xFFDE).W(codePage).W(unsigned(texts.size())).W(0xFFFD);
    for (const std::string& t : texts) v.W(unsigned(t.size())).S(t);
    return v;
}

inline std::string Hex(const Bytes& b) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (BYTE c : b) {
        s += d[c >> 4];
        s += d[c & 0xF];
    }
    return s;
}

}  // namespace eatest
