/*
 * Turns the written name of a key or modifier into its code. KeyPartCode folds the text, then
 * tries the modifiers, the key names and last a single character. The constant tables are also
 * handed out whole, so that KeyText can go from code to name over the same rows.
 */
#include "editor/startup/KeyNames.h"
#include "editor/startup/KeyCodes.h"

#include <cctype>
#include <cstring>
#include <string>

namespace quillpad {
namespace {

// The "+++" row must stay last, since the searches stop at that name and not at a count. The rows
// for the backslash and the keypad signs hold plain character codes, so "KeyPad *" and "*" both
// give 0x2A.
const KeyNameRow kKeys[] = {
    {"UpArrow", kKeyVirtual + kVkUp}, {"DownArrow", kKeyVirtual + kVkDown},
    {"RightArrow", kKeyVirtual + kVkRight}, {"LeftArrow", kKeyVirtual + kVkLeft},
    {"Home", kKeyVirtual + kVkHome}, {"End", kKeyVirtual + kVkEnd},
    {"PageUp", kKeyVirtual + kVkPageUp}, {"PageDown", kKeyVirtual + kVkPageDown},
    {"Enter", kKeyVirtual + kVkEnter}, {"NewLine", kKeyVirtual + kVkNewLine},
    {"BackSpace", kKeyVirtual + kVkBackSpace}, {"Tab", kKeyVirtual + kVkTab},
    {"Delete", kKeyVirtual + kVkDelete}, {"Insert", kKeyVirtual + kVkInsert},
    {"Space", kKeyVirtual + kVkSpace}, {"Esc", kKeyVirtual + kVkEsc},
    {"F1", kKeyVirtual + 0x20}, {"F2", kKeyVirtual + 0x21}, {"F3", kKeyVirtual + 0x22},
    {"F4", kKeyVirtual + 0x23}, {"F5", kKeyVirtual + 0x24}, {"F6", kKeyVirtual + 0x25},
    {"F7", kKeyVirtual + 0x26}, {"F8", kKeyVirtual + 0x27}, {"F9", kKeyVirtual + 0x28},
    {"F10", kKeyVirtual + 0x29}, {"F11", kKeyVirtual + 0x2A}, {"F12", kKeyVirtual + 0x2B},
    {"\\", 0x5C}, {"KeyPad *", 0x2A}, {"KeyPad +", 0x2B}, {"KeyPad -", 0x2D},
    {"+++", 0},
};

const KeyNameRow kModifiers[] = {
    {"Ctrl", kKeyCtrl}, {"Shift", kKeyShift}, {"Alt", kKeyAlt}, {"+++", 0},
};

std::string Folded(std::string_view s) {
    // The cast matters for characters above 0x7F: toupper is undefined for negative values.
    std::string out;
    for (char c : s)
        if (c != ' ') out += char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

int32_t Find(const KeyNameRow* rows, const std::string& folded) {
    // The row's name is folded too, so "keypad*" finds "KeyPad *".
    for (; std::strcmp(rows->name, "+++") != 0; ++rows)
        if (Folded(rows->name) == folded) return rows->code;
    return -1;
}

}  // namespace

const KeyNameRow* KeyNameTable() { return kKeys; }
const KeyNameRow* ModifierNameTable() { return kModifiers; }

int32_t KeyPartCode(std::string_view part) {
    std::string folded = Folded(part);
    if (folded.empty()) return -1;
    if (int32_t code = Find(kModifiers, folded); code >= 0) return code;
    if (int32_t code = Find(kKeys, folded); code >= 0) return code;
    // The character is already in upper case: "k" gives 0x4B, the value KeyToCommand builds for
    // that key.
    if (folded.size() == 1) return static_cast<unsigned char>(folded[0]);
    return -1;
}

}  // namespace quillpad
