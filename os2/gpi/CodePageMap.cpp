#include "CodePageMap.h"
#include "os2/codepage.h"
#include "os2/errors.h"
#include <iconv.h>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace os2::gpi {

namespace {

// The symbols of bytes 0-31 in the PC code pages.
constexpr char32_t kPcControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

bool IsPcCodePage(ULONG cp) {
    return cp == 437 || (cp >= 850 && cp <= 869) || cp == 737 || cp == 775;
}

// One byte through iconv; 0 when it has no Unicode character.
char32_t Convert(iconv_t cd, unsigned char byte) {
    char in[1] = {char(byte)};
    char32_t out = 0;
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(&out);
    size_t inLeft = 1, outLeft = sizeof(out);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != 0) return 0;
    return out;
}

std::unique_ptr<CodePageMap> BuildMap(ULONG cp) {
    if (cp == 1208 || cp == 1200 || cp == 0) return nullptr;  // multi-byte pages
    if (os2::IsSupportedCp(cp)) {
        // The platform's own table, with the PC symbols for control bytes.
        auto map = std::make_unique<CodePageMap>(os2::CodePageTable(cp, IsPcCodePage(cp)));
        (*map)[0] = 0x20;
        if (!IsPcCodePage(cp))
            for (int b = 1; b < 32; ++b) (*map)[b] = 0x20;
        return map;
    }
    char names[3][32];
    std::snprintf(names[0], sizeof names[0], "IBM%u", unsigned(cp));
    std::snprintf(names[1], sizeof names[1], "CP%u", unsigned(cp));
    std::snprintf(names[2], sizeof names[2], "WINDOWS-%u", unsigned(cp));
    iconv_t cd = iconv_t(-1);
    for (const char* name : names) {
        cd = iconv_open("UTF-32LE", name);
        if (cd != iconv_t(-1)) break;
    }
    if (cd == iconv_t(-1)) return nullptr;
    auto map = std::make_unique<CodePageMap>();
    int unmapped = 0;
    for (int b = 0; b < 256; ++b) {
        char32_t u = Convert(cd, static_cast<unsigned char>(b));
        if (u == 0 && b != 0) ++unmapped;
        (*map)[b] = u;
    }
    iconv_close(cd);
    if (unmapped > 128) return nullptr;  // not a single-byte page
    if (IsPcCodePage(cp)) {
        for (int b = 0; b < 32; ++b) (*map)[b] = kPcControlGlyphs[b];
        (*map)[127] = 0x2302;
    } else {
        for (int b = 0; b < 32; ++b) (*map)[b] = 0x20;
    }
    (*map)[0] = 0x20;
    for (auto& u : *map)
        if (u == 0) u = 0x20;
    return map;
}

}  // namespace

const CodePageMap* FindCodePageMap(ULONG codePage) {
    static std::mutex mutex;
    static std::map<ULONG, std::unique_ptr<CodePageMap>> maps;
    std::lock_guard lock(mutex);
    auto it = maps.find(codePage);
    if (it == maps.end()) it = maps.emplace(codePage, BuildMap(codePage)).first;
    return it->second.get();
}

// The process code page, when it is a single-byte one the display can
// show; 850 otherwise (as for a UTF-8 process).
ULONG DefaultCodePage() {
    ULONG pages[4] = {};
    ULONG filled = 0;
    if (DosQueryCp(sizeof pages, pages, &filled) == NO_ERROR && filled >= sizeof(ULONG) && FindCodePageMap(pages[0])) return pages[0];
    return 850;
}

}  // namespace os2::gpi
