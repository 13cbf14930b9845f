// System colours (SYSCLR_* values, negative numbers) are the window
// services' to decide; the graphics ask them through this hook when a
// presentation space is given one. Until the window services set it, a
// built-in table of the system's default scheme answers.
#pragma once
#include "os2/types.h"

namespace os2 {

// Writes the 0xRRGGBB value of a system colour; false when it is none.
using SysColorLookup = bool (*)(LONG sysColor, ULONG* rgb);
void SetSysColorLookup(SysColorLookup lookup);
bool LookupSysColor(LONG sysColor, ULONG* rgb);

}  // namespace os2
