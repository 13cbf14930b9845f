// The system message file "OSO001.MSG": the platform's text of a return code.
#pragma once
#include "os2/types.h"
#include <string>

namespace tw {

// Reads the text of message rc from the system message file. Returns 0 with
// the text, ERROR_MR_MID_NOT_FOUND when the file has no such message, or the
// error of reaching the file.
APIRET ReadSystemMessage(ULONG rc, std::string* text);
// Counts the reads of the message file (tests check the cache of GetOS2Error).
ULONG SystemMessageReads();

}  // namespace tw
