// Hex editing in the value field: the dump made from the edited bytes, the
// cursor kept on one byte (hex digit or character), and the keys that
// change the bytes. The cursor's MLE messages go to the MLE's own
// procedure, past the subclass, so that they do not come back here.
#include "fileinfo/ea/EAViewer.h"
#include "shared/ErrorBox.h"
#include "fileinfo/ea/HexDump.h"
#include "shared/MsgBox.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/pmdlg.h"
#include "os2/pmmle.h"
#include "tarncore/tarncore.h"
#include <cctype>
#include <cstring>

namespace tw::ea {
namespace {

// Edits a value as bytes and keeps the MLE's text in step with them. The bytes, their length and
// the cursor in EAEditData lead; the dump and the field's text are derived from them. HexEditKey
// sorts the keys: most movements change only the cursor fields, a typed character overwrites one
// byte, which RefreshHexByte patches into the text, and a change of length goes through Redump,
// which builds the whole dump again with FormatBinData. PlaceHexCursor carries the cursor fields
// to the MLE's selection, HexCursorFromMLE carries the selection back.
MRESULT ToMle(HWND field, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP proc = V().mleProc;
    return proc ? proc(field, msg, mp1, mp2) : WinSendMsg(field, msg, mp1, mp2);
}

EAEditData* FieldData(HWND field) {
    auto* ed = static_cast<EAEditData*>(WinQueryWindowPtr(field, QWL_USER));
    if (!ed) ShowErrorBox("Tarnwell/2", "WinQueryWindowPtr error", GetPMError(), MB_ICONHAND);
    return ed;
}

DumpCursor CursorOf(const EAEditData* ed) { return {ed->cursorOffset, ed->cursorInText != 0, ed->secondDigit != 0}; }
void SetCursor(EAEditData* ed, const DumpCursor& c) {
    ed->cursorOffset = c.offset;
    ed->cursorInText = c.inText;
    ed->secondDigit = c.secondDigit;
}

void Refuse(const char* text) {
    SetStatus(V().dialog, text);
    BeepOption(880, 50);
}

// Makes the dump again from the bytes and shows it, the cursor kept.
void Redump(HWND field, EAEditData* ed) {
    // Passing the value's own buffer makes FormatBinData skip its clear and copy. On failure the
    // field keeps its old text.
    if (!FormatBinData(field, ed->value, USHORT(std::min<ULONG>(ed->dataLength, 0xFFFF)))) return;
    BOOL changed = BOOL(LONGFROMMR(ToMle(field, MLM_QUERYCHANGED, MPVOID, MPVOID)));
    ToMle(field, MLM_DISABLEREFRESH, MPVOID, MPVOID);
    WinSetWindowText(field, ed->hexText);
    // The new text is no edit by itself, so the flag read before it is put back. A caller that
    // changed bytes must set the flag after Redump.
    ToMle(field, MLM_SETCHANGED, MPFROMLONG(changed), MPVOID);
    ToMle(field, MLM_ENABLEREFRESH, MPVOID, MPVOID);
}

// The cursor may stand at dataLength, one behind the last byte, which is where typing appends.
void MoveOn(EAEditData* ed) {
    if (ed->cursorOffset < ed->dataLength) ++ed->cursorOffset;
    ed->secondDigit = 0;
}

BOOL TypeCharacter(HWND field, EAEditData* ed, char ch) {
    ViewerState& v = V();
    // At the end the value first grows by one byte and is dumped again, because RefreshHexByte
    // only replaces characters the text already has. A mleLimit of 0 counts as 65535.
    if (ed->cursorOffset >= ed->dataLength) {
        ULONG limit = v.mleLimit ? v.mleLimit : 65535;
        if (v.viewMode || ed->cursorOffset >= limit || ed->cursorOffset >= sizeof ed->value - 1) {
            Refuse("Data exceeds buffer size!");
            return TRUE;
        }
        ed->dataLength = ed->cursorOffset + 1;
        Redump(field, ed);
    }
    BYTE& byte = ed->value[ed->cursorOffset];
    if (ed->cursorInText) {
        byte = BYTE(ch);
        // The refresh must come before MoveOn, since it takes the byte to show from cursorOffset.
        RefreshHexByte(field);
        MoveOn(ed);
        return TRUE;
    }
    const char* digits = "0123456789ABCDEF";
    // strchr would find the string's closing zero for a 0 character, so that one is sorted out
    // first.
    const char* at = ch ? std::strchr(digits, std::toupper(static_cast<unsigned char>(ch))) : nullptr;
    if (!at) {
        Refuse("Bad data!");
        return TRUE;
    }
    BYTE digit = BYTE(at - digits);
    // Each digit replaces one half of the byte: 3C becomes AC after "A", then A5 after "5". Only
    // the second digit moves on to the next byte.
    if (!ed->secondDigit) {
        byte = BYTE((byte & 0x0F) | (digit << 4));
        RefreshHexByte(field);
        ed->secondDigit = 1;
    } else {
        byte = BYTE((byte & 0xF0) | digit);
        RefreshHexByte(field);
        MoveOn(ed);
    }
    return TRUE;
}

}  // namespace

// The returned text belongs to the field's data and is freed by the next call, so a caller must
// not keep or free it.
char* FormatBinData(HWND field, const void* data, USHORT length) {
    EAEditData* ed = FieldData(field);
    if (!ed) return nullptr;
    if (!data) {
        ShowErrorBox("Tarnwell/2", "Internal pointer error", " [FormatBinData]", MB_ICONHAND);
        return nullptr;
    }
    ed->dataLength = length;
    // When the caller passes the value's own buffer, clearing it here would wipe the bytes to be
    // shown.
    if (data != ed->value) {
        std::memset(ed->value, 0, sizeof ed->value);
        std::memcpy(ed->value, data, length);
    }
    // Room for every row and its zero, at least the 4096 the short values take.
    ULONG capacity = std::max<ULONG>(4096, ULONG(DumpSize(length) + 1));
    if (ed->hexText && DosFreeMem(ed->hexText) != NO_ERROR)
        MsgBoxLines("", "Memory deallocation error!", "FormatBinData", 39, TRUE);
    // Cleared before the allocation, so that a failure leaves no pointer to the freed block.
    ed->hexText = nullptr;
    ed->hexTextLength = 0;
    PVOID block = nullptr;
    if (DosAllocMem(&block, capacity, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR || !block) {
        MsgBoxLines("", "Memory allocation error!", "FormatBinData", 39, TRUE);
        return nullptr;
    }
    std::memset(block, 0, capacity);
    bool complete = true;
    // The last character is held back as the closing zero: 1000 bytes give 63 rows, 4725
    // characters in a block of 4726.
    size_t written = WriteDump(ed->value, length, static_cast<char*>(block), capacity - 1, &complete);
    if (!complete) MsgBoxLines("", "Binary format error!", "FormatBinData", 39, TRUE);
    ed->hexText = static_cast<char*>(block);
    ed->hexTextLength = ULONG(written);
    return ed->hexText;
}

// Returns TRUE for a key dealt with here, even if it had no effect, and FALSE for one left to the
// caller. Key releases are left to the caller.
BOOL HexEditKey(HWND field, USHORT fsKC, MPARAM mp2) {
    EAEditData* ed = FieldData(field);
    if (!ed || (fsKC & KC_KEYUP)) return FALSE;
    USHORT vk = SHORT2FROMMP(mp2);
    USHORT ch = SHORT1FROMMP(mp2);
    if ((fsKC & KC_VIRTUALKEY) && vk >= VK_BACKSPACE && vk <= VK_DELETE) {
        switch (vk) {
            case VK_BACKSPACE: return TRUE;
            case VK_BACKTAB:
                if (!ed->cursorInText) return FALSE;
                ed->cursorInText = 0;
                return TRUE;
            // Space is handled here as a virtual key, since the character branch below excludes
            // those. In the hex column it is refused as no digit.
            case VK_SPACE: return V().viewMode ? TRUE : TypeCharacter(field, ed, ' ');
            case VK_PAGEUP:
            case VK_PAGEDOWN:
                // The MLE does the paging itself, and the byte it lands on is then read back from
                // its selection.
                ToMle(field, WM_CHAR, MPFROMSHORT(fsKC), mp2);
                HexCursorFromMLE(field);
                return TRUE;
            case VK_END:
                ed->cursorOffset = ed->dataLength;
                ed->cursorInText = 1;
                return TRUE;
            case VK_HOME: SetCursor(ed, {0, false, false}); return TRUE;
            case VK_LEFT:
                // In the hex column the cursor steps by digits: from the first digit of byte 5 it
                // goes to the second digit of byte 4.
                if (ed->cursorOffset == 0) ed->secondDigit = 0;
                else if (ed->cursorInText) --ed->cursorOffset;
                else if (ed->secondDigit) ed->secondDigit = 0;
                else {
                    --ed->cursorOffset;
                    ed->secondDigit = 1;
                }
                return TRUE;
            case VK_RIGHT:
                if (ed->cursorOffset >= ed->dataLength) return TRUE;
                if (ed->cursorInText) ++ed->cursorOffset;
                else if (ed->secondDigit) MoveOn(ed);
                else ed->secondDigit = 1;
                return TRUE;
            case VK_UP:
                if (ed->cursorOffset >= 16) ed->cursorOffset -= 16;
                return TRUE;
            case VK_DOWN:
                // With 20 bytes, offset 4 may go down to 20, the append place, but offset 5 stays.
                if (ed->cursorOffset + 16 <= ed->dataLength) ed->cursorOffset += 16;
                return TRUE;
            case VK_INSERT:
                if (V().viewMode) return TRUE;
                // The length must still fit the USHORT that FormatBinData takes. At the end
                // nothing is shifted and a zero byte is appended; the cursor stays on the new
                // byte.
                if (ed->dataLength < 65535 && ed->cursorOffset <= ed->dataLength) {
                    std::memmove(ed->value + ed->cursorOffset + 1, ed->value + ed->cursorOffset,
                                 ed->dataLength - ed->cursorOffset);
                    ed->value[ed->cursorOffset] = 0;
                    ++ed->dataLength;
                    Redump(field, ed);
                    // An inserted byte is a change like any other: Update and Save need to see it.
                    ToMle(field, MLM_SETCHANGED, MPFROMLONG(TRUE), MPVOID);
                }
                return TRUE;
            case VK_DELETE:
                if (V().viewMode) return TRUE;
                // The byte to delete is the one at the MLE's own selection, so the cursor fields
                // are brought up to date first.
                HexCursorFromMLE(field);
                if (ed->cursorOffset < ed->dataLength) {
                    std::memmove(ed->value + ed->cursorOffset, ed->value + ed->cursorOffset + 1,
                                 ed->dataLength - ed->cursorOffset - 1);
                    --ed->dataLength;
                    // The freed place is zeroed so that a byte appended there later starts from 0.
                    ed->value[ed->dataLength] = 0;
                    Redump(field, ed);
                    // Redump has put the earlier changed flag back, so it is set only now.
                    ToMle(field, MLM_SETCHANGED, MPFROMLONG(TRUE), MPVOID);
                }
                return TRUE;
            default: return FALSE;
        }
    }
    if ((fsKC & KC_CHAR) && !(fsKC & KC_VIRTUALKEY) && ch) {
        if (V().viewMode) return FALSE;
        return TypeCharacter(field, ed, char(ch));
    }
    return FALSE;
}

// Replaces the two digits and the character of the byte at the cursor with texts of equal length,
// so every other position in the dump stays valid.
void RefreshHexByte(HWND field) {
    EAEditData* ed = FieldData(field);
    if (!ed || ed->cursorOffset >= sizeof ed->value) return;
    BYTE b = ed->value[ed->cursorOffset];
    ToMle(field, MLM_DISABLEREFRESH, MPVOID, MPVOID);
    DumpCursor hex{ed->cursorOffset, false, false};
    LONG first = LONG(CursorPosition(hex));
    ToMle(field, MLM_SETSEL, MPFROMLONG(first + 2), MPFROMLONG(first));
    std::string digits = Format("%2.2X", unsigned(b));
    ToMle(field, MLM_INSERT, MPFROMP(digits.c_str()), MPVOID);
    DumpCursor text{ed->cursorOffset, true, false};
    LONG at = LONG(CursorPosition(text));
    ToMle(field, MLM_SETSEL, MPFROMLONG(at + 1), MPFROMLONG(at));
    // A byte above 0x7F appears as its own character here, while a fresh dump shows it as a dot. A
    // zero byte gives a dot, so the inserted string is never empty.
    char shown[2] = {b < 0x20 ? '.' : char(b), 0};
    ToMle(field, MLM_INSERT, MPFROMP(shown), MPVOID);
    // Keep the held dump in step with what the field shows.
    if (ed->hexText && ULONG(at) < ed->hexTextLength) {
        std::memcpy(ed->hexText + first, digits.c_str(), 2);
        ed->hexText[at] = shown[0];
    }
    // Both inserts moved the MLE's selection, so it is set back to the cursor.
    PlaceHexCursor(field);
    ToMle(field, MLM_SETCHANGED, MPFROMLONG(TRUE), MPVOID);
    ToMle(field, MLM_ENABLEREFRESH, MPVOID, MPVOID);
}

void HexCursorFromMLE(HWND field) {
    EAEditData* ed = FieldData(field);
    if (!ed) return;
    LONG p = LONGFROMMR(ToMle(field, MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL), MPVOID));
    if (p < 0) return;
    DumpCursor c = CursorAt(size_t(p), CursorOf(ed));
    // Blank cells behind the data count as the append place: with 3 bytes, a position in the tenth
    // cell gives offset 3.
    if (c.offset > ed->dataLength) c.offset = ed->dataLength;
    SetCursor(ed, c);
}

// Selects the one character under the cursor, with the selection's cursor end on it, so
// HexCursorFromMLE reads the same position back. The place at dataLength exists too, because the
// dump has a cell behind the last byte even when the length is a multiple of 16.
void PlaceHexCursor(HWND field) {
    EAEditData* ed = FieldData(field);
    if (!ed) return;
    LONG at = LONG(CursorPosition(CursorOf(ed)));
    ToMle(field, MLM_SETSEL, MPFROMLONG(at + 1), MPFROMLONG(at));
}

}  // namespace tw::ea
