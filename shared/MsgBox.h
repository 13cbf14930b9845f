// MsgBox internals for TARNCORE's own callers and its tests.
#pragma once
#include "os2/types.h"
#include <string>

namespace tw {

// Items of the message dialog 4530.
constexpr ULONG kMsgDlg = 4530, kItemLine1 = 4532, kItemLine2 = 4534, kItemLine3 = 4535, kItemHint = 4536;

// What one box shows; the dialog's window pointer (QWL_USER) points to it
// while the box is up.
struct MsgBoxState {
    std::string line1, line2, line3, hint;
    USHORT style = 0;
    LONG icon = 0;  // system pointer, 0 none
};

// MsgBox with the third line given as text (callers that set AppData 18500
// before a MsgBox with idLine3 8002 get the same).
USHORT MsgBoxLine3(USHORT idLine1, const char* pszLine2, const char* pszLine3, USHORT usStyle, BOOL fAlarm);
// MsgBox with all three lines given as texts (what a caller gets that puts
// its first and third lines into AppData before MsgBox(8002, ..., 8002)).
USHORT MsgBoxLines(const char* pszLine1, const char* pszLine2, const char* pszLine3, USHORT usStyle, BOOL fAlarm);

}  // namespace tw
