// The first-start defaults of the print settings inside IniData.
#pragma once
#include "tarncore/IniData.h"

extern "C" {
// When the margins at offsets 0 and 8 are both 0.0, fills the defaults the
// editor's start-up relies on (margins 12, 12, 19, 12; the integer and byte
// fields of the print settings). Returns TRUE when it filled them.
BOOL APIENTRY TwFillPrintDefaults(IniData* pIni);
}
