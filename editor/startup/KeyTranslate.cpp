// Keyboard message to command id, with the pending state of key sequences.
#include "editor/startup/KeyBindings.h"
#include "editor/startup/KeyCodes.h"

#include <cctype>
#include <cstring>

namespace quillpad {
namespace {

// Keypad keys that give digits with Num Lock on.
int32_t NumLockDigit(int32_t vk) {
    // Insert gives the character '0', which is 48, so the value 0 stays free to mean that the key
    // has no digit.
    switch (vk) {
    case kVkPageUp: return '9';
    case kVkPageDown: return '3';
    case kVkEnd: return '1';
    case kVkHome: return '7';
    case kVkLeft: return '4';
    case kVkUp: return '8';
    case kVkRight: return '6';
    case kVkDown: return '2';
    case kVkInsert: return '0';
    case kVkDelete: return '.';
    default: return 0;
    }
}

// Keypad keys known by their scan code.
int32_t KeypadChar(uint32_t scan) {
    switch (scan) {
    case 55: return '*';
    case 74: return '-';
    case 76: return '5';
    case 78: return '+';
    case 90: return '=';
    case 92: return '/';
    default: return 0;
    }
}

}  // namespace

// First builds the key for matching and the character for inserting, then handles the cases that
// bypass the key table, and last searches the table. seqEntry_ and seqDepth_ carry an unfinished
// sequence to the next call. A result of -1 does not tell a pending sequence from no match;
// SequencePending does.
int32_t KeyBindings::KeyToCommand(const KeyTarget& target, uint32_t flags, uint32_t mp2, int32_t* keyOut,
                                  int32_t* charOut) {
    const uint32_t fs = flags & 0xFFFF;
    const uint32_t scan = flags >> 24;
    const int32_t vk = int32_t(mp2 >> 16);
    const int32_t msgChar = int32_t(mp2 & 0xFFFF);
    int32_t key = 0, ch = 0;

    if (fs & kKcVirtualKey) {
        // PageUp with a character in the message becomes '9'; without one it stays the virtual key
        // 0x8011.
        int32_t digit = (fs & kKcChar) ? NumLockDigit(vk) : 0;
        key = ch = digit ? digit : kKeyVirtual + vk;
    } else if (!(fs & kKcKeyUp)) {
        if (int32_t pad = KeypadChar(scan)) {
            key = ch = pad;
        } else {
            ch = msgChar;
            key = std::toupper(msgChar & 0xFF);
            // These signs skip the table unless KeypadChar knew the scan code, because keypad
            // bindings share their codes. The last test is needed since strchr also finds the
            // terminating zero.
            if ((fs & kKcChar) && std::strchr("/*-5+=", ch & 0xFF) && (ch & 0xFF)) {
                *keyOut = key;
                *charOut = ch;
                return -1;
            }
        }
    }

    // Must come before the table search, so that a key with a binding can be entered literally as
    // well.
    if (target.hasActiveEdit && target.waitsForLiteral) {
        if ((fs & kKcVirtualKey) && vk == kVkSpace) ch = 16;
        *keyOut = key;
        *charOut = ch;
        return -2;
    }
    if (target.hasActiveEdit && (fs & kKcVirtualKey) && vk == kVkSpace && (fs & kKcShift) &&
        !(fs & (kKcCtrl | kKcAlt))) {
        *keyOut = key;
        *charOut = 16;
        return 600;  // Space
    }

    if (fs & kKcAlt) key |= kKeyAlt;
    if (fs & kKcCtrl) key |= kKeyCtrl;
    if (fs & kKcShift) key |= kKeyShift;
    *keyOut = key;
    *charOut = ch;

    if (seqEntry_ < 0) {
        for (size_t i = 0; i < keys_.size(); ++i) {
            const KeyAssignment& a = keys_[i];
            if (a.count < 1 || a.keys[0] != key) continue;
            // The first row that starts with the key decides: a one-key row placed before a longer
            // one hides the longer one.
            if (a.count == 1) return a.command;
            seqEntry_ = int(i);
            seqDepth_ = 1;
            return -1;
        }
        return -1;
    }

    // A later key of a sequence matches with or without Ctrl.
    const KeyAssignment pending = keys_[size_t(seqEntry_)];
    // The number of keys matched so far is also the index of the key expected now. The whole table
    // is searched again, because seqEntry_ marks just one of the rows that share this beginning.
    const int d = seqDepth_;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const KeyAssignment& a = keys_[i];
        if (a.count <= d) continue;
        bool same = true;
        for (int k = 0; k < d && same; ++k) same = a.keys[k] == pending.keys[k];
        if (!same || (a.keys[d] | kKeyCtrl) != (key | kKeyCtrl)) continue;
        if (a.count == d + 1) {
            ResetSequence();
            return a.command;
        }
        seqEntry_ = int(i);
        seqDepth_ = d + 1;
        return -1;
    }
    // A key that does not continue the sequence ends it and is used up; it is not tried as the
    // start of another.
    ResetSequence();
    return -1;
}

}  // namespace quillpad
