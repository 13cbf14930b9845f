// The texts of the system message file "OSO001.MSG" and its help file
// "OSO001H.MSG", one per return code: our own short texts.
#pragma once
#include "os2/types.h"

namespace os2 {

// The text of message `number` (without the "SYSnnnn: " head), or null.
const char* SystemMessageText(ULONG number);
// The help text of message `number`, or null.
const char* SystemHelpText(ULONG number);

}  // namespace os2
