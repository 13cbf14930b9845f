// Characters typed, translated and pasted, through the control program's
// code-page tables: the ones the display draws with, so that a byte typed is
// the byte whose character is drawn.
#include "os2/pm/CodePageText.h"
#include "os2/codepage.h"
#include <map>
#include <mutex>

namespace os2::pm {

namespace {

// The byte of each character of a code page: the lowest byte that shows it.
const std::map<char32_t, UCHAR>& BytesOf(ULONG codepage) {
    static std::mutex mutex;
    // One map is built for each code page on first use and then kept. Nodes of a std::map don't
    // move and no entry is erased here, so the returned reference stays valid after the lock is
    // released.
    static std::map<ULONG, std::map<char32_t, UCHAR>> maps;
    const CodePageBytes* table = FindCodePageTable(codepage);
    std::lock_guard lock(mutex);
    auto it = maps.find(codepage);
    if (it != maps.end()) return it->second;
    std::map<char32_t, UCHAR>& bytes = maps[codepage];
    // Counting down lets a lower byte overwrite a higher one: if 0xFF and 0xA0 show the same
    // character, 0xA0 is what stays. Bytes below 0x80 are left out because UnicodeToCodePage
    // answers for them before it looks here. Without a table the map stays empty.
    if (table)
        for (int b = 255; b >= 0x80; --b)
            if ((*table)[b] != 0xFFFD) bytes[(*table)[b]] = UCHAR(b);
    return bytes;
}

// The lead byte gives the length of the sequence and each further byte carries six bits: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) out += char(c);
    else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) { out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
    else { out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
}
}  // namespace

UCHAR UnicodeToCodePage(char32_t ch, ULONG codepage) {
    if (ch < 0x80) return UCHAR(ch);
    auto& bytes = BytesOf(codepage);
    auto it = bytes.find(ch);
    return it == bytes.end() ? 0 : it->second;
}

char32_t CodePageToUnicode(UCHAR ch, ULONG codepage) {
    if (ch < 0x80) return ch;
    const CodePageBytes* table = FindCodePageTable(codepage);
    char32_t u = table ? (*table)[ch] : 0;
    // 0xFFFD marks an undefined byte in the table; callers test for 0 instead.
    return u == 0xFFFD ? 0 : u;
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
        // A sequence cut off by the end of the text gives one '?' for all that is left.
        if (i + size_t(n) > text.size()) { out += '?'; break; }
        bool bad = false;
        for (int k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc >> 6) != 2) { bad = true; break; }
            u = (u << 6) | (cc & 0x3F);
        }
        // Only the lead byte is dropped, so the byte that broke the sequence is read afresh: C3 41
        // gives '?' and then 'A'.
        if (bad) { out += '?'; ++i; continue; }
        i += size_t(n);
        UCHAR b = UnicodeToCodePage(u, codepage);
        out += b ? char(b) : '?';
    }
    return out;
}

}  // namespace os2::pm
