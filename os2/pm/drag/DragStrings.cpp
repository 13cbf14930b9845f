// String handles of drag items, and the checks of an item's types and
// rendering mechanisms ("<DRM_OS2FILE,DRF_TEXT>" or "(DRM_A,DRM_B)x(DRF_C)").
#include "os2/pm/drag/DragStrings.h"
#include "os2/pmdrag.h"
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex stringMutex;                 // guards the table and the next handle
std::map<HSTR, std::string> strings;
// Handle 0 is never given out, because DrgAddStrHandle returns it for a null string and the drag
// items use it for "no string".
HSTR nextHandle = 0x10;

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    // A text of nothing but spaces and tabs has no first character to keep and becomes empty.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Splits at commas outside brackets.
std::vector<std::string> SplitList(const std::string& s) {
    // The depth count keeps "<DRM_A,DRF_B>, (DRM_C,DRM_D)x(DRF_E)" at two parts, although it holds
    // three commas.
    std::vector<std::string> out;
    int depth = 0;
    std::string cur;
    for (char c : s) {
        if (c == '<' || c == '(') ++depth;
        if (c == '>' || c == ')') --depth;
        if (c == ',' && depth == 0) {
            out.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last part is added even when empty, so the result has at least one element.
    // DrgVerifyTrueType calls front() on it without a check and depends on this.
    out.push_back(Trim(cur));
    return out;
}

// Lists what stands between the first opening and the last closing bracket. Without such a pair
// the whole text comes back as a single element.
std::vector<std::string> Inner(const std::string& s, char open, char close) {
    size_t b = s.find(open), e = s.rfind(close);
    if (b == std::string::npos || e == std::string::npos || e <= b) return {Trim(s)};
    return SplitList(s.substr(b + 1, e - b - 1));
}

}  // namespace

namespace os2::pm {

std::string DragString(HSTR hstr) {
    std::lock_guard g(stringMutex);
    auto it = strings.find(hstr);
    return it == strings.end() ? std::string() : it->second;
}

std::vector<std::pair<std::string, std::string>> ParseRenderings(const std::string& rmf) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& part : SplitList(rmf)) {
        // Malformed parts are passed over and the rest of the text still counts: a "<...>" part
        // needs exactly two entries, a cross product needs ")x(" without blanks.
        if (part.empty()) continue;
        if (part[0] == '<') {
            auto pair = Inner(part, '<', '>');
            if (pair.size() == 2) out.emplace_back(pair[0], pair[1]);
        } else if (part[0] == '(') {
            size_t x = part.find(")x(");
            if (x == std::string::npos) continue;
            // In "(DRM_A,DRM_B)x(DRF_C)" x is 12, the closing bracket: the first 13 characters are
            // the mechanisms and the text from 14 on is the formats. The result is (DRM_A,DRF_C)
            // and (DRM_B,DRF_C).
            auto mechs = Inner(part.substr(0, x + 1), '(', ')');
            auto fmts = Inner(part.substr(x + 2), '(', ')');
            for (auto& m : mechs)
                for (auto& f : fmts) out.emplace_back(m, f);
        }
    }
    return out;
}

}  // namespace os2::pm

using os2::pm::DragString;

extern "C" {

// The text is copied, so the caller may release its buffer. Equal texts get separate handles, each
// deleted on its own.
HSTR APIENTRY DrgAddStrHandle(PCSZ psz) {
    if (!psz) return 0;
    std::lock_guard g(stringMutex);
    HSTR h = nextHandle++;
    if (nextHandle == 0) nextHandle = 0x10;
    strings[h] = psz;
    return h;
}

BOOL APIENTRY DrgDeleteStrHandle(HSTR hstr) {
    std::lock_guard g(stringMutex);
    return strings.erase(hstr) ? TRUE : FALSE;
}

// The length leaves out the terminating zero; a buffer for DrgQueryStrName needs one byte more.
ULONG APIENTRY DrgQueryStrNameLen(HSTR hstr) {
    std::lock_guard g(stringMutex);
    auto it = strings.find(hstr);
    return it == strings.end() ? 0 : ULONG(it->second.size());
}

ULONG APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer) {
    if (!pBuffer || cbBuffer == 0) return 0;
    std::lock_guard g(stringMutex);
    auto it = strings.find(hstr);
    if (it == strings.end()) {
        pBuffer[0] = 0;
        return 0;
    }
    ULONG n = ULONG(it->second.size());
    // One byte is kept for the terminator, so "HELLO" read into 4 bytes gives "HEL" and returns 3.
    if (n > cbBuffer - 1) n = cbBuffer - 1;
    std::memcpy(pBuffer, it->second.data(), n);
    pBuffer[n] = 0;
    return n;
}

BOOL APIENTRY DrgVerifyRMF(PDRAGITEM pditem, PCSZ pszMech, PCSZ pszFmt) {
    if (!pditem) return FALSE;
    // A null mechanism or format matches anything; both must otherwise match within the same pair,
    // not in two different ones.
    for (auto& [mech, fmt] : os2::pm::ParseRenderings(DragString(pditem->hstrRMF)))
        if ((!pszMech || mech == pszMech) && (!pszFmt || fmt == pszFmt)) return TRUE;
    return FALSE;
}

BOOL APIENTRY DrgVerifyNativeRMF(PDRAGITEM pditem, PCSZ pszRMF) {
    if (!pditem || !pszRMF) return FALSE;
    auto all = os2::pm::ParseRenderings(DragString(pditem->hstrRMF));
    auto wanted = os2::pm::ParseRenderings(pszRMF);
    // The first pair counts as the native rendering, so later pairs on either side are ignored.
    // Two empty texts do not match.
    return !all.empty() && !wanted.empty() && all.front() == wanted.front();
}

BOOL APIENTRY DrgVerifyType(PDRAGITEM pditem, PCSZ pszType) {
    if (!pditem || !pszType) return FALSE;
    // The type string is a comma list, and an entry must equal pszType exactly, including case.
    for (const std::string& t : SplitList(DragString(pditem->hstrType)))
        if (t == pszType) return TRUE;
    return FALSE;
}

BOOL APIENTRY DrgVerifyTrueType(PDRAGITEM pditem, PCSZ pszType) {
    if (!pditem || !pszType) return FALSE;
    return SplitList(DragString(pditem->hstrType)).front() == pszType;
}

}  // extern "C"
