// Code-page tables built once per code page through iconv.
#include "CodePageText.h"
#include <array>
#include <iconv.h>
#include <map>
#include <mutex>

namespace os2::pm {

namespace {
struct Table {
    std::array<char32_t, 256> toUnicode{};
    std::map<char32_t, UCHAR> fromUnicode;
};

const Table& TableFor(ULONG codepage) {
    static std::mutex mutex;
    static std::map<ULONG, Table> tables;
    std::lock_guard lock(mutex);
    auto it = tables.find(codepage);
    if (it != tables.end()) return it->second;
    Table& t = tables[codepage];
    std::string name = codepage == 1208 ? "UTF-8" : "CP" + std::to_string(codepage);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == iconv_t(-1)) cd = iconv_open("UTF-32LE", ("IBM" + std::to_string(codepage)).c_str());
    if (cd == iconv_t(-1)) cd = iconv_open("UTF-32LE", "CP850");
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20 || b == 0x7f) { t.toUnicode[size_t(b)] = char32_t(b); continue; }
        char in = char(b);
        unsigned char out[8] = {};
        char* ip = &in;
        char* op = reinterpret_cast<char*>(out);
        size_t il = 1, ol = sizeof(out);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol <= 4)
            t.toUnicode[size_t(b)] = char32_t(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24);
    }
    iconv_close(cd);
    for (int b = 255; b >= 1; --b)
        if (t.toUnicode[size_t(b)]) t.fromUnicode[t.toUnicode[size_t(b)]] = UCHAR(b);
    return t;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) out += char(c);
    else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) { out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
    else { out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
}
}  // namespace

UCHAR UnicodeToCodePage(char32_t ch, ULONG codepage) {
    if (ch < 0x80) return UCHAR(ch);
    auto& t = TableFor(codepage);
    auto it = t.fromUnicode.find(ch);
    return it == t.fromUnicode.end() ? 0 : it->second;
}

char32_t CodePageToUnicode(UCHAR ch, ULONG codepage) {
    if (ch < 0x80) return ch;
    return TableFor(codepage).toUnicode[ch];
}

std::string CodePageToUtf8(const std::string& text, ULONG codepage) {
    std::string out;
    for (unsigned char c : text) {
        char32_t u = CodePageToUnicode(c, codepage);
        AppendUtf8(out, u ? u : U'?');
    }
    return out;
}

std::string Utf8ToCodePage(const std::string& text, ULONG codepage) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t u;
        int n;
        if (c < 0x80) { u = c; n = 1; }
        else if ((c >> 5) == 6) { u = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { u = c & 0x0F; n = 3; }
        else if ((c >> 3) == 30) { u = c & 0x07; n = 4; }
        else { out += '?'; ++i; continue; }
        if (i + size_t(n) > text.size()) { out += '?'; break; }
        bool bad = false;
        for (int k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc >> 6) != 2) { bad = true; break; }
            u = (u << 6) | (cc & 0x3F);
        }
        if (bad) { out += '?'; ++i; continue; }
        i += size_t(n);
        UCHAR b = UnicodeToCodePage(u, codepage);
        out += b ? char(b) : '?';
    }
    return out;
}

}  // namespace os2::pm
