// DoFilter: whether a file passes a filter text such as "*.TXT;-A*;>10000".
// The terms are taken from the right: name patterns, excluding patterns,
// and size or date comparisons.
#include "shared/FilterMatch.h"
#include "shared/Globals.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace tw {
namespace {

constexpr size_t kMaxFilter = 127;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits as a number that stops growing at the largest 64-bit value.
uint64_t Saturated(std::string_view digits) {
    uint64_t v = 0;
    for (char c : digits) {
        if (!IsDigit(c)) break;
        unsigned d = unsigned(c - '0');
        v = v > (UINT64_MAX - d) / 10 ? UINT64_MAX : v * 10 + d;
    }
    return v;
}

template <class T> int Sign(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }

// The three numbers of a date, read in the national date order; year 0
// when a part is missing or the order is unknown.
struct Ymd { uint64_t year = 0, month = 0, day = 0; };
Ymd ParseDate(std::string_view text, ULONG order) {
    uint64_t parts[3] = {};
    size_t found = 0;
    for (size_t i = 0; i < text.size() && found < 3;) {
        if (!IsDigit(text[i])) { ++i; continue; }
        size_t j = i;
        while (j < text.size() && IsDigit(text[j])) ++j;
        parts[found++] = Saturated(text.substr(i, j - i));
        i = j;
    }
    if (found < 3) return {};
    switch (order) {
        case 0: return {parts[2], parts[0], parts[1]};
        case 1: return {parts[2], parts[1], parts[0]};
        case 2: return {parts[0], parts[1], parts[2]};
        default: return {};
    }
}

int CompareDate(ULONG fdate, std::string_view value) {
    AppData* app = App();
    Ymd want = ParseDate(value, app ? app->ulDateOrder : 0);
    if (want.year == 0) return 0;
    Ymd file{1980 + ((fdate >> 9) & 0x7F), (fdate >> 5) & 0xF, fdate & 0x1F};
    if (int s = Sign(file.year, want.year)) return s;
    if (int s = Sign(file.month, want.month)) return s;
    return Sign(file.day, want.day);
}

// Whether a comparison term holds for the file.
bool ComparisonHolds(std::string_view term, ULONG date, ULONG size) {
    size_t start = term.find_first_not_of("-><=");
    std::string_view value = start == std::string_view::npos ? std::string_view() : term.substr(start);
    bool digitsOnly = std::all_of(value.begin(), value.end(), IsDigit);
    int sign = digitsOnly ? Sign<uint64_t>(size, Saturated(value)) : CompareDate(date, value);
    char op = term[0], second = term.size() > 1 ? term[1] : 0;
    switch (op) {
        case '>': return second == '=' ? sign >= 0 : sign > 0;
        case '<': return second == '=' ? sign <= 0 : sign < 0;
        case '=': return sign == 0;
        default: return true;  // "x=": the second character alone makes no comparison
    }
}

bool IsComparison(std::string_view term) {
    return term[0] == '<' || term[0] == '>' || term[0] == '=' || (term.size() > 1 && term[1] == '=');
}

// A comparison needs a value after its operators; one without is no term.
bool HasValue(std::string_view term) { return term.find_first_not_of("-><=") != std::string_view::npos; }

}  // namespace
}  // namespace tw

extern "C" ULONG APIENTRY DoFilter(PCSZ pszFilter, PCSZ pszName, ULONG date, ULONG size) {
    using namespace tw;
    if (!pszFilter || !*pszFilter) return 0;
    std::string filter(pszFilter, strnlen(pszFilter, kMaxFilter));
    for (char& c : filter)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (!filter.empty() && filter.back() == ';') filter.pop_back();
    if (filter.empty()) return 0;
    std::string_view name = pszName ? std::string_view(pszName) : std::string_view();
    std::string_view rest = filter;
    while (!rest.empty()) {
        size_t cut = rest.find_last_of(';');
        bool leftmost = cut == std::string_view::npos || cut == 0;
        std::string_view term = leftmost ? rest : rest.substr(cut + 1);
        rest = leftmost ? std::string_view() : rest.substr(0, cut);
        if (term.empty()) continue;
        if (IsComparison(term)) {
            if (!HasValue(term)) continue;
            if (!ComparisonHolds(term, date & 0xFFFF, size)) return 0;
            if (leftmost || FilterMatch(term, name)) return 1;
        } else if (term[0] == '-') {
            if (FilterMatch(term.substr(1), name)) return 0;
            if (leftmost) return 1;
        } else {
            if (FilterMatch(term, name)) return 1;
            if (leftmost) return 0;
        }
    }
    return 0;
}
