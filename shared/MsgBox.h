// MsgBox internals for TARNCORE's own callers.
#pragma once
#include "Ui.h"
#include "os2/types.h"

namespace tw {

// System pointers of the box's icon.
constexpr int kIconQuestion = 5, kIconWarning = 3, kIconInformation = 4, kIconError = 2;

// MsgBox with the third line given as text (callers that set AppData 18500
// before a MsgBox with idLine3 8002 get the same).
USHORT MsgBoxLine3(USHORT idLine1, const char* pszLine2, const char* pszLine3, USHORT usStyle, BOOL fAlarm);
// The view a style gives for three lines.
MsgBoxView MsgBoxViewFor(const std::string& line1, const std::string& line2, const std::string& line3, USHORT usStyle);

}  // namespace tw
