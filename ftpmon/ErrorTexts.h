// Texts of OS/2 return codes and window-system errors. Nothing in the
// system calls them; they stay for the module's own diagnostics. Each
// returns a static text (one per function), valid until its next call.
#pragma once
#include "os2/types.h"

namespace connview {

// The text of a return code from the system message file "OSO001.MSG", its
// line breaks made blanks; a text saying why when there is none.
const char* GetOs2ErrorText(ULONG msgNumber);
// The anchor block's last window-system error: its two texts, number and
// severity; "No error" without one.
const char* GetPmErrorText(HAB hab);

}  // namespace connview
