// Key codes of the key file and the key translation: the low 16 bits of a
// 32-bit value. A virtual key is 0x8000 plus its virtual-key code, a
// character key is the character in upper case; modifiers are added bits.
#pragma once
#include <cstdint>

namespace quillpad {

constexpr int32_t kKeyVirtual = 0x8000;
constexpr int32_t kKeyCtrl = 0x1000;
constexpr int32_t kKeyAlt = 0x2000;
constexpr int32_t kKeyShift = 0x4000;
constexpr int32_t kKeyModifiers = kKeyCtrl | kKeyAlt | kKeyShift;

// Virtual-key codes the editor names.
enum VirtualKey : int32_t {
    kVkNewLine = 0x08, kVkBackSpace = 0x05, kVkTab = 0x06, kVkEsc = 0x0F, kVkSpace = 0x10,
    kVkPageUp = 0x11, kVkPageDown = 0x12, kVkEnd = 0x13, kVkHome = 0x14, kVkLeft = 0x15,
    kVkUp = 0x16, kVkRight = 0x17, kVkDown = 0x18, kVkInsert = 0x1A, kVkDelete = 0x1B,
    kVkEnter = 0x1E, kVkF1 = 0x20, kVkF12 = 0x2B,
};

// WM_CHAR key flags (low word of the first parameter).
constexpr uint32_t kKcChar = 0x0001;
constexpr uint32_t kKcVirtualKey = 0x0002;
constexpr uint32_t kKcScanCode = 0x0004;
constexpr uint32_t kKcShift = 0x0008;
constexpr uint32_t kKcCtrl = 0x0010;
constexpr uint32_t kKcAlt = 0x0020;
constexpr uint32_t kKcKeyUp = 0x0040;

}  // namespace quillpad
