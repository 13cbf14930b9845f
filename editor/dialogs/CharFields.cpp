// The character dialogs' shared state and the linked character, decimal
// and hexadecimal fields.
#include "editor/dialogs/SmallDialogs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CharDialogState& CharDialogs() {
    static CharDialogState state;
    return state;
}

namespace {

// The extra byte is for the terminator, so most = 7 asks for 8 bytes. The buffer caps any request
// at 63 characters.
std::string FieldText(HWND dlg, USHORT id, LONG most) {
    char buf[64] = {};
    WinQueryDlgItemText(dlg, id, std::min<LONG>(most + 1, sizeof buf), buf);
    return buf;
}

void SetField(HWND dlg, USHORT id, const std::string& text) { WinSetDlgItemText(dlg, id, text.c_str()); }

// The value is narrowed to unsigned, so the format must take a plain int, as %d and %x do. The
// callers pass 0 to 255.
std::string Printf(const char* format, long long value) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, static_cast<unsigned>(value));
    return buf;
}

// Zero gives an empty text, since a NUL byte would end the string anyway.
std::string CharText(long long value) { return value ? std::string(1, char(value)) : std::string(); }

// Rewrites fields while the updating flag keeps their notifications out.
class Updating {
public:
    // Remembers the earlier flag, so that a nested guard leaves it set when it ends and only the
    // outermost one clears it.
    Updating() : was_(CharDialogs().updating) { CharDialogs().updating = true; }
    ~Updating() { CharDialogs().updating = was_; }
    bool Nested() const { return was_; }

private:
    bool was_;
};

void Refuse() { WinAlarm(HWND_DESKTOP, WA_WARNING); }

}  // namespace

// On failure *value is left unchanged. A lone "0x" is refused too, because nothing remains after
// the prefix.
bool ReadNumber(const std::string& text, bool hex, long long max, long long* value) {
    std::string t = text;
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (hex && t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
    if (t.empty() || t.size() > 18) return false;
    // Checking each character refuses signs and inner blanks, which strtoll would accept or stop
    // at: "-5" and "1 2" both fail.
    for (char c : t)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)))) return false;
    // strtoll sets errno only on failure, so an old value must be cleared first. Eighteen decimal
    // digits always fit, but 17 or 18 hexadecimal ones can overflow.
    errno = 0;
    long long v = std::strtoll(t.c_str(), nullptr, hex ? 16 : 10);
    if (errno || v < 0 || v > max) return false;
    *value = v;
    return true;
}

void LinkCharFields(HWND dlg, USHORT source, USHORT charField, USHORT decimalField, USHORT hexField,
                    const char* hexFormat) {
    Updating guard;
    if (guard.Nested()) return;
    long long value = 0;
    if (source == charField) {
        std::string c = FieldText(dlg, charField, 7);
        // The unsigned cast keeps bytes from 0x80 up at 128 to 255 instead of negative.
        value = c.empty() ? 0 : static_cast<unsigned char>(c[0]);
        SetField(dlg, decimalField, Printf("%d", value));
        SetField(dlg, hexField, Printf(hexFormat, value));
        return;
    }
    const bool hex = source == hexField;
    std::string text = FieldText(dlg, source, 7);
    if (text.empty()) return;  // being typed over
    if (hex && (text == "0x" || text == "0X")) return;
    // A refused number such as 256 sounds the alarm and leaves the other two fields as they were.
    if (!ReadNumber(text, hex, 255, &value)) {
        Refuse();
        return;
    }
    // The source field is not rewritten, so the user's typing stays: 41 in the hexadecimal field
    // gives "A" and 65.
    SetField(dlg, charField, CharText(value));
    SetField(dlg, hex ? decimalField : hexField, Printf(hex ? "%d" : hexFormat, value));
}

// Any source other than kGoToHex is read as decimal. Typing 255 there shows 0xff, and 0x10 in the
// other field shows 16; values above 0x7FFFFFFF are refused.
void LinkOffsetFields(HWND dlg, USHORT source) {
    Updating guard;
    if (guard.Nested()) return;
    const bool hex = source == kGoToHex;
    std::string text = FieldText(dlg, source, 39);
    if (text.empty() || (hex && (text == "0x" || text == "0X"))) return;
    long long value = 0;
    if (!ReadNumber(text, hex, 0x7FFFFFFF, &value)) {
        Refuse();
        return;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, hex ? "%lld" : "0x%llx", value);
    SetField(dlg, hex ? kGoToDecimal : kGoToHex, buf);
}
