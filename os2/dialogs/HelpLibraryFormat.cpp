// The file form of help libraries: writing and checked reading.
#include "os2/internal/HelpLibrary.h"
#include <cstring>
#include <set>
#include <strings.h>

namespace os2::help {

namespace {

// Writes a help library to a byte array and reads it back with checks. The layout is the
// signature, the panel and index counts, the title, the panels with their runs, then the index;
// EncodeHelpLibrary and ParseHelpLibrary must agree on it field by field. Numbers are 16-bit with
// the low byte first, and strings carry a length instead of a terminator. Reader remembers the
// first short read, so the parser can take several fields and test once. Links and index terms are
// checked after everything is loaded.
const unsigned char kMagic[8] = {'T', 'W', 'H', 'L', 'P', 0x1A, 0x01, 0x00};

struct Writer {
    std::vector<unsigned char> b;
    void U8(BYTE v) { b.push_back(v); }
    void U16(USHORT v) { b.push_back(BYTE(v)); b.push_back(BYTE(v >> 8)); }
    void Str(const std::string& s) {
        U16(USHORT(s.size()));
        b.insert(b.end(), s.begin(), s.begin() + USHORT(s.size()));
    }
};

// Once a read does not fit, ok stays false and later reads give 0 or an empty string without
// moving at. Since at stays within size, size - at cannot wrap around.
struct Reader {
    const unsigned char* p;
    size_t size, at = 0;
    bool ok = true;
    bool Need(size_t n) {
        if (!ok || size - at < n) ok = false;
        return ok;
    }
    BYTE U8() { return Need(1) ? p[at++] : 0; }
    USHORT U16() {
        if (!Need(2)) return 0;
        USHORT v = USHORT(p[at] | (p[at + 1] << 8));
        at += 2;
        return v;
    }
    std::string Str() {
        USHORT n = U16();
        if (!Need(n)) return "";
        std::string s(reinterpret_cast<const char*>(p + at), n);
        at += n;
        return s;
    }
};

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

// A linear search that returns the first match. The pointer goes into panels, so it is valid only
// while the library lives and panels is unchanged.
const HelpPanel* HelpLibrary::Find(USHORT id) const {
    for (const auto& p : panels)
        if (p.id == id) return &p;
    return nullptr;
}

const HelpPanel* HelpLibrary::FindByName(const std::string& name) const {
    // Panels without a name are skipped, so an empty name finds nothing.
    for (const auto& p : panels)
        if (!p.name.empty() && strcasecmp(p.name.c_str(), name.c_str()) == 0) return &p;
    return nullptr;
}

std::vector<unsigned char> EncodeHelpLibrary(const HelpLibrary& lib) {
    Writer w;
    w.b.assign(kMagic, kMagic + sizeof(kMagic));
    w.U16(USHORT(lib.panels.size()));
    w.U16(USHORT(lib.index.size()));
    w.Str(lib.title);
    for (const auto& p : lib.panels) {
        w.U16(p.id);
        w.U16(p.level);
        w.Str(p.name);
        w.Str(p.title);
        w.U16(USHORT(p.runs.size()));
        for (const auto& r : p.runs) {
            w.U8(r.kind);
            w.U16(r.target);
            w.Str(r.text);
        }
    }
    for (const auto& e : lib.index) {
        w.Str(e.term);
        w.U16(e.panel);
    }
    return w.b;
}

bool ParseHelpLibrary(const void* data, size_t size, HelpLibrary* out, std::string* error) {
    *out = HelpLibrary{};
    if (!data || size < sizeof(kMagic) || std::memcmp(data, kMagic, sizeof(kMagic)) != 0)
        return Fail(error, "not a help library");
    Reader r{static_cast<const unsigned char*>(data), size, sizeof(kMagic)};
    USHORT panels = r.U16(), terms = r.U16();
    out->title = r.Str();
    std::set<USHORT> ids;
    for (USHORT i = 0; i < panels && r.ok; ++i) {
        HelpPanel p;
        p.id = r.U16();
        p.level = r.U16();
        p.name = r.Str();
        p.title = r.Str();
        USHORT runs = r.U16();
        // Tested before the id, because a cut-off read gives id 0 and would be reported as a bad
        // id.
        if (!r.ok) break;
        if (!p.id || !ids.insert(p.id).second) return Fail(error, "panel id " + std::to_string(p.id) + " is 0 or used twice");
        // A run takes at least 5 bytes: kind 1, target 2, text length 2. With 12 bytes left at
        // most 2 runs fit, so a count of 3 is refused before the loop.
        if (runs > (size - r.at) / 5) return Fail(error, "panel " + std::to_string(p.id) + " is cut off");
        for (USHORT k = 0; k < runs && r.ok; ++k) {
            HelpRun run;
            BYTE kind = r.U8();
            // Checked before the cast, so run.kind holds only values of the enumeration.
            if (kind > HelpRun::ParagraphEnd) return Fail(error, "panel " + std::to_string(p.id) + " has a run of unknown kind");
            run.kind = HelpRun::Kind(kind);
            run.target = r.U16();
            run.text = r.Str();
            p.runs.push_back(std::move(run));
        }
        out->panels.push_back(std::move(p));
    }
    for (USHORT i = 0; i < terms && r.ok; ++i) {
        HelpIndexEntry e;
        e.term = r.Str();
        e.panel = r.U16();
        out->index.push_back(std::move(e));
    }
    if (!r.ok) return Fail(error, "the library is cut off");
    // A panel may link to one that comes later in the file, so targets can be checked only when
    // ids is complete.
    for (const auto& p : out->panels)
        for (const auto& run : p.runs)
            if (run.kind == HelpRun::Link && !ids.count(run.target))
                return Fail(error, "panel " + std::to_string(p.id) + " links to missing panel " + std::to_string(run.target));
    for (const auto& e : out->index)
        if (!ids.count(e.panel)) return Fail(error, "index term \"" + e.term + "\" points to a missing panel");
    return true;
}

// Text and link runs are joined as they stand and a paragraph end becomes a blank line. The runs
// "A", end, "B", end give "A\n\nB", as line ends at the very end are removed.
std::string PlainText(const HelpPanel& panel) {
    std::string out;
    for (const auto& r : panel.runs) out += r.kind == HelpRun::ParagraphEnd ? "\n\n" : r.text;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace os2::help
