// Names of keys and modifiers as the key file writes them.
#pragma once
#include <cstdint>
#include <string_view>

namespace quillpad {

// A 24-byte row of the key-name and modifier-name tables.
struct KeyNameRow {
    char name[20];
    int32_t code;
};
static_assert(sizeof(KeyNameRow) == 24);

// Both tables end with a row named "+++".
const KeyNameRow* KeyNameTable();
const KeyNameRow* ModifierNameTable();

// The code of one part of a key ("Ctrl", "PageUp", "KeyPad*", "k"), or -1
// when the part is none of these. Names compare without case and without
// their blanks.
int32_t KeyPartCode(std::string_view part);

}  // namespace quillpad
