#include "ErrorText.h"

#include "os2.h"
#include "QuillpadLogs.h"

namespace quillpad {

std::string OS2ErrorText(ULONG rc) {
    char text[512] = {};
    ULONG length = 0;
    APIRET r = DosGetMessage(nullptr, 0, text, sizeof text - 1, rc, "OSO001.MSG", &length);
    if (r != NO_ERROR && r != ERROR_MR_MSG_TOO_LONG) return Format("SYS%04lu: Error %lu.", (unsigned long)rc, (unsigned long)rc);
    std::string s(text, length < sizeof text ? length : sizeof text - 1);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

}  // namespace quillpad
