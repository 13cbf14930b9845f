// ShowErrorBox for TARNCORE's own dialogs.
#pragma once
#include "os2/pmwin.h"

namespace tw {

// "text1\n\ntext2" (at most 127 characters) in a movable message box owned
// by the main client; returns the button id.
USHORT ShowErrorBox(const char* pszCaption, const char* pszText1, const char* pszText2, ULONG flStyle);

}  // namespace tw
