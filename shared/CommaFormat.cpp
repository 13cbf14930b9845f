// CommaFormat: a number with the national thousands separator, scaled to
// kilobytes or megabytes with one fractional digit and the unit letter by
// the size unit of the settings.
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include <cstring>

namespace tw {
namespace {

constexpr size_t kRoom = 16;  // the caller's buffer

enum class Fraction { None, Rounded, Always };

struct Scaled {
    ULONG number;
    ULONG remainder = 0, divisor = 1;
    Fraction fraction = Fraction::None;
    char unit = 0;
};

// The cases of the size unit, the type of the value and the exact flag,
// the first that applies.
Scaled Scale(ULONG value, bool exact, USHORT type, ULONG unit) {
    const ULONG kDiv = type == 2 ? 1 : 1024, mDiv = type == 2 ? 1024 : 1048576;
    auto by = [&](ULONG div, Fraction f, char letter) { return Scaled{value / div, value % div, div, f, letter}; };
    if (!exact && value != 0) {
        if (unit == 2 && type == 1) return by(kDiv, Fraction::Rounded, 'K');
        if (unit == 4 && type != 4 && uint64_t(value) < 10ull * mDiv) return by(kDiv, Fraction::Rounded, 'K');
        if (unit != 4 && type == 2) return {value, 0, 1, Fraction::None, 'K'};
        if (unit == 4 && (type == 1 || type == 2)) return by(mDiv, Fraction::Rounded, 'M');
        if (unit == 4 && type == 4) return {value, 0, 1, Fraction::None, 'M'};
    } else if (!exact) {
        if (unit == 4 && type != 0) return {0, 0, 1, Fraction::None, 'M'};
        if (unit == 2 && type == 1) return {0, 0, 1, Fraction::None, 'K'};
    } else if (type >= 2) {
        if (unit == 2) return {value / 1024, 0, 1, Fraction::None, 'K'};
        if (unit == 4) {
            Scaled s = by(mDiv, value <= 0x7FFFFFFF ? Fraction::Always : Fraction::None, 'M');
            return s;
        }
    }
    return {value, 0, 1, Fraction::None, 0};
}

// The tenths of remainder / divisor, rounded half to even as printf rounds.
ULONG Tenths(ULONG remainder, ULONG divisor) {
    uint64_t scaled = uint64_t(remainder) * 10;
    uint64_t q = scaled / divisor, r = scaled % divisor;
    if (2 * r > divisor || (2 * r == divisor && (q & 1))) ++q;
    return ULONG(q);
}

// number with a separator between groups of three digits.
std::string Grouped(uint64_t number, const char* sep) {
    std::string digits = std::to_string(number);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0 && sep[0]) out += sep;
        out += digits[i];
    }
    return out;
}

}  // namespace
}  // namespace tw

using namespace tw;

extern "C" PSZ APIENTRY CommaFormat(ULONG value, PSZ buf, BOOL fExact, USHORT usType) {
    if (!buf) return buf;
    std::memset(buf, 0, kRoom);
    IniData* ini = Ini();
    AppData* app = App();
    ULONG unit = 1;
    if (ini) {
        if (ini->ulSizeUnit == 0) ini->ulSizeUnit = 1;
        unit = ini->ulSizeUnit;
    }
    Scaled s = Scale(value, fExact != 0, usType, unit);
    bool noFraction = ini && ini->fNoFraction;
    // One digit after the point, rounded; a fraction that rounds up to a
    // whole carries into the number instead of becoming another digit.
    uint64_t number = s.number;
    ULONG tenths = 0;
    if (s.fraction == Fraction::Always || (s.fraction == Fraction::Rounded && !noFraction)) {
        tenths = Tenths(s.remainder, s.divisor);
        if (tenths == 10) {
            ++number;
            tenths = 0;
        }
    }
    char sep[2] = {app ? app->szThousandSep[0] : ',', 0};
    std::string text = Grouped(number, sep);
    if (tenths) {
        char point = app && app->szDecimalSep[0] ? app->szDecimalSep[0] : '.';
        text += point;
        text += char('0' + tenths);
    }
    if (s.unit) text += s.unit;
    CopyText(buf, kRoom, text.c_str());
    return buf;
}
