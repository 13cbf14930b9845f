/*
 * Converts text between numbered code pages and UTF-8 through iconv, and builds 256-entry tables
 * that give the character of each byte. Code page 0 means the process code page, which starts from
 * the environment and changes with DosSetProcessCp. Converters and tables are made on first use
 * and stay in static maps that nothing is erased from, so the pointers and references handed out
 * stay valid while the program runs. Each map has a lock of its own, and each converter has
 * another for the conversion itself.
 */
#include "os2/codepage.h"
#include "os2/errors.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>

namespace os2 {
namespace {

// This list decides which pages count as supported and can be converted. A page left out here may
// still get a byte table, since OpenToUtf32 tries further names.
const char* IconvName(ULONG cp) {
    switch (cp) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 852: return "CP852";
    case 857: return "CP857";
    case 860: return "CP860";
    case 862: return "CP862";
    case 863: return "CP863";
    case 865: return "CP865";
    case 866: return "CP866";
    case 869: return "CP869";
    case 874: return "CP874";
    case 1004: return "CP1004";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 813: return "ISO-8859-7";
    case 819: return "ISO-8859-1";
    case 912: return "ISO-8859-2";
    case 913: return "ISO-8859-3";
    case 914: return "ISO-8859-4";
    case 915: return "ISO-8859-5";
    case 916: return "ISO-8859-8";
    case 920: return "ISO-8859-9";
    case 923: return "ISO-8859-15";
    case 1089: return "ISO-8859-6";
    case 1208: return "UTF-8";
    default: return nullptr;
    }
}

// The PC code pages, whose control bytes a text-mode screen shows as symbols.
bool IsPcCodePage(ULONG cp) { return cp == 437 || cp == 737 || cp == 775 || (cp >= 850 && cp <= 869); }

// The code page OS/2 used for a locale's language.
ULONG CpForLocale(const char* locale) {
    if (!locale || !*locale) return 850;
    std::string l(locale);
    // "pt_PT.UTF-8" gives the language "pt" and the region "PT", hence 860, while "pt_BR" falls
    // through to 850. So does "C", which matches no language.
    std::string lang = l.substr(0, l.find_first_of("_.@"));
    std::string region = l.size() > 3 && l[2] == '_' ? l.substr(3, 2) : "";
    if (lang == "ru" || lang == "uk" || lang == "be") return 866;
    if (lang == "pl" || lang == "cs" || lang == "sk" || lang == "hu" || lang == "sl" || lang == "hr" ||
        lang == "ro" || lang == "bs" || lang == "sr")
        return 852;
    if (lang == "tr") return 857;
    if (lang == "el") return 869;
    if (lang == "he" || lang == "iw") return 862;
    if (lang == "pt" && region == "PT") return 860;
    if (lang == "fr" && region == "CA") return 863;
    if (lang == "da" || lang == "nb" || lang == "nn" || lang == "no") return 865;
    if (lang == "en" && region == "US") return 437;
    return 850;
}

ULONG StartingCp() {
    // Text that is no number reads as 0, which has no iconv name, so a bad value falls through to
    // the locale just like an unsupported page.
    if (const char* env = std::getenv("TW_CODEPAGE")) {
        ULONG cp = static_cast<ULONG>(std::strtoul(env, nullptr, 10));
        if (IconvName(cp)) return cp;
    }
    // The first variable that is not empty decides, in the order the C library uses for the
    // character type, even when its language has no rule of its own.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return CpForLocale(v);
    }
    return 850;
}

// The environment is read once, at the first call; after that only DosSetProcessCp changes the
// value. Both ways in give a page that IconvName knows, so the value is never 0.
std::atomic<ULONG>& ProcessCp() {
    static std::atomic<ULONG> cp{StartingCp()};
    return cp;
}

ULONG Effective(ULONG cp) { return cp == 0 ? ProcessCp().load() : cp; }

// One converter per direction and code page, used under its own lock.
struct Converter {
    std::mutex mutex;  // iconv_t keeps shift state: one user at a time
    // The value iconv_open returns on failure. The destructor tests for it, so a converter that
    // never opened is not closed.
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

// A failed open stays in the map too, so it is not tried again and each later call gets null. The
// map owns the converters through pointers, so their addresses hold while it grows, and the result
// can be used after mapMutex is released.
Converter* ConverterFor(ULONG cp, bool toUtf8) {
    static std::mutex mapMutex;
    static std::map<std::pair<ULONG, bool>, std::unique_ptr<Converter>> converters;
    const char* name = IconvName(cp);
    if (!name) return nullptr;
    std::lock_guard lock(mapMutex);
    auto& slot = converters[{cp, toUtf8}];
    if (!slot) {
        slot = std::make_unique<Converter>();
        slot->cd = toUtf8 ? iconv_open("UTF-8", name) : iconv_open(name, "UTF-8");
    }
    return slot->cd == reinterpret_cast<iconv_t>(-1) ? nullptr : slot.get();
}

// Converts as far as it can; on a byte sequence that cannot be converted it
// emits `bad` and skips one input byte (to UTF-8) or one character.
std::string Convert(Converter* c, std::string_view in, const std::string& bad, bool fromUtf8) {
    std::string out;
    std::lock_guard lock(c->mutex);
    // An earlier call may have left the converter in a shifted state; this puts it back to the
    // initial one.
    iconv(c->cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[4096];
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t rc = iconv(c->cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (rc != static_cast<size_t>(-1)) continue;
        // The output buffer is full. iconv has moved src and left past what it converted, so the
        // next round goes on from there with an empty buffer.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip the offending byte or character.
        size_t skip = 1;
        if (fromUtf8) {
            unsigned char lead = static_cast<unsigned char>(*src);
            // The lead byte gives the length of the character. A euro sign (E2 82 AC) that page
            // 437 lacks is skipped as three bytes and gives one replacement, not three. When a
            // following byte is missing or wrong only the lead byte is skipped, so a good
            // character after it is not swallowed.
            size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            bool wellFormed = len <= left;
            for (size_t k = 1; wellFormed && k < len; ++k)
                wellFormed = (static_cast<unsigned char>(src[k]) & 0xC0) == 0x80;
            skip = wellFormed ? len : 1;
        }
        out += bad;
        src += skip;
        left -= skip;
        iconv(c->cd, nullptr, nullptr, nullptr, nullptr);
    }
    {
        // A call without input writes whatever sequence the target encoding needs to return to its
        // initial state.
        char* dst = buf;
        size_t room = sizeof buf;
        iconv(c->cd, nullptr, nullptr, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
    }
    return out;
}

// Indexed by the control byte: 0x01 is the face U+263A. Entry 0 is not used, as CodePageTable
// starts at 1.
constexpr char32_t kPcGlyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

}  // namespace

bool IsSupportedCp(ULONG cp) { return IconvName(cp) != nullptr; }

// The replacement bytes are U+FFFD in UTF-8. Page 1208 is itself UTF-8, so there a bad sequence is
// skipped by character instead of by byte. An unsupported page gives an empty string, the same as
// empty input does.
std::string CpToUtf8(ULONG cp, std::string_view text) {
    Converter* c = ConverterFor(Effective(cp), true);
    return c ? Convert(c, text, "\xEF\xBF\xBD", Effective(cp) == 1208) : std::string();
}

std::string Utf8ToCp(ULONG cp, std::string_view utf8, char replacement) {
    if (Effective(cp) == 1208) {
        // UTF-8 to UTF-8 still replaces what is not well formed.
        Converter* c = ConverterFor(1208, true);
        return c ? Convert(c, utf8, std::string(1, replacement), true) : std::string();
    }
    Converter* c = ConverterFor(Effective(cp), false);
    return c ? Convert(c, utf8, std::string(1, replacement), true) : std::string();
}

namespace {

// The iconv name of a code page: ours where we list it, else what iconv may
// know it by.
iconv_t OpenToUtf32(ULONG cp) {
    // The "LE" form writes no byte order mark, so one character is exactly the four bytes that
    // DecodeByte expects.
    if (const char* name = IconvName(cp)) return iconv_open("UTF-32LE", name);
    // Page 737, for one, is not in IconvName and is tried as IBM737, CP737 and WINDOWS-737.
    for (const char* form : {"IBM%u", "CP%u", "WINDOWS-%u"}) {
        char name[32];
        std::snprintf(name, sizeof name, form, unsigned(cp));
        iconv_t cd = iconv_open("UTF-32LE", name);
        if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
    }
    return reinterpret_cast<iconv_t>(-1);
}

// One byte through iconv; U+FFFD when the page does not define it.
char32_t DecodeByte(iconv_t cd, unsigned char byte) {
    char in[1] = {char(byte)};
    char32_t out = 0;
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(&out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A byte that only begins a longer character fails or writes nothing, and so counts as
    // undefined.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || outLeft != 0) return 0xFFFD;
    return out;
}

std::unique_ptr<CodePageBytes> BuildTable(ULONG cp) {
    if (cp == 0 || cp == 1200 || cp == 1208) return nullptr;  // multi-byte pages
    iconv_t cd = OpenToUtf32(cp);
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    auto table = std::make_unique<CodePageBytes>();
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        (*table)[b] = b == 0 ? 0 : DecodeByte(cd, static_cast<unsigned char>(b));
        if ((*table)[b] == 0xFFFD) ++undefined;
    }
    iconv_close(cd);
    // In a multi-byte page many bytes mean nothing alone. With 129 or more undefined the page is
    // refused; up to 128 gaps are allowed.
    if (undefined > 128) return nullptr;  // not a single-byte page
    return table;
}

CodePageBytes Latin1Table() {
    CodePageBytes table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<char32_t>(b);
    return table;
}

}  // namespace

// Null means that the page has no single-byte table. That answer is kept in the map as well, so
// iconv is asked only once for each page.
const CodePageBytes* FindCodePageTable(ULONG cp) {
    static std::mutex mutex;
    static std::map<ULONG, std::unique_ptr<CodePageBytes>> tables;
    cp = Effective(cp);
    std::lock_guard lock(mutex);
    auto it = tables.find(cp);
    if (it == tables.end()) it = tables.emplace(cp, BuildTable(cp)).first;
    return it->second.get();
}

bool IsPcCp(ULONG cp) { return IsPcCodePage(Effective(cp)); }

// Unlike FindCodePageTable this gives a table for any page, with Latin-1 standing in where there
// is none. The lookup comes before the lock is taken, so the two mutexes are never held together.
// Asking for glyphs changes nothing on a page that is not a PC page.
const CodePageBytes& CodePageTable(ULONG cp, bool pcGlyphs) {
    static std::mutex mutex;
    static std::map<std::pair<ULONG, bool>, CodePageBytes> tables;
    cp = Effective(cp);
    const CodePageBytes* bytes = FindCodePageTable(cp);
    std::lock_guard lock(mutex);
    auto it = tables.find({cp, pcGlyphs});
    if (it != tables.end()) return it->second;
    CodePageBytes table = bytes ? *bytes : Latin1Table();
    if (pcGlyphs && IsPcCodePage(cp)) {
        for (int b = 1; b < 32; ++b) table[b] = kPcGlyphs[b];
        table[0x7F] = 0x2302;
    }
    return tables.emplace(std::make_pair(cp, pcGlyphs), table).first->second;
}

}  // namespace os2

extern "C" {

// The process code page comes first, then the two fixed ones. A buffer of 8 bytes gets two entries
// and *pcCP becomes 8; more than 12 bytes still gives three.
APIRET APIENTRY DosQueryCp(ULONG cb, PULONG arCP, PULONG pcCP) {
    if (!arCP || !pcCP) return ERROR_INVALID_PARAMETER;
    if (cb < sizeof(ULONG)) return ERROR_CPLIST_TOO_SMALL;
    const ULONG list[3] = {os2::ProcessCp().load(), 850, 437};
    ULONG n = std::min<ULONG>(cb / sizeof(ULONG), 3);
    std::memcpy(arCP, list, n * sizeof(ULONG));
    *pcCP = n * static_cast<ULONG>(sizeof(ULONG));
    return NO_ERROR;
}

// 0 is refused here, since it has no iconv name; otherwise Effective would turn 0 into 0.
APIRET APIENTRY DosSetProcessCp(ULONG cp) {
    if (!os2::IsSupportedCp(cp)) return ERROR_INVALID_CODE_PAGE;
    os2::ProcessCp().store(cp);
    return NO_ERROR;
}

}
