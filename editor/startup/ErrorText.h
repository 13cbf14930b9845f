// The text of an OS/2 return code, from the system's message file
// ("SYS0002: The system cannot find the file specified.").
#pragma once
#include <string>
#include "os2/types.h"

namespace quillpad {

std::string OS2ErrorText(ULONG rc);

}  // namespace quillpad
