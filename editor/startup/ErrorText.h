// The system's text of an OS/2 return code, from the platform's system
// message file "OSO001.MSG" as one line: each line break of the message
// becomes one blank. Every call makes its own text, so load threads and
// the editor's thread never share one.
#pragma once
#include <string>
#include "os2/types.h"

namespace quillpad {

// Never empty: "Unknown error retrieving error message" for 0 or when the
// message file cannot be read, "Error %04u retrieving error message" with
// the message service's code when the file holds no text for rc.
std::string OS2ErrorText(ULONG rc);
// The message service's text with each CR LF pair made one blank.
std::string JoinMessageLines(std::string text);

}  // namespace quillpad
