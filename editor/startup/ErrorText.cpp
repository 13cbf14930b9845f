/*
 * Fetches the system message for a return code into a local buffer and joins its lines into one; a
 * failure of the fetch itself yields a text of its own.
 */
#include "editor/startup/ErrorText.h"

#include "os2.h"
#include "editor/startup/QuillpadLogs.h"

namespace quillpad {

std::string JoinMessageLines(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, " ");
    return text;
}

std::string OS2ErrorText(ULONG rc) {
    std::string text;
    if (rc != 0) {
        char buf[512] = {};
        ULONG length = 0;
        APIRET r = DosTrueGetMessage(nullptr, nullptr, 0, buf, sizeof buf - 1, rc, "OSO001.MSG", &length);
        switch (r) {
        case NO_ERROR:
        // A message too long for the buffer still gives its first part; the length is capped at
        // 511, the bytes asked for.
        case ERROR_MR_MSG_TOO_LONG: text = JoinMessageLines(std::string(buf, length < sizeof buf ? length : sizeof buf - 1)); break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: text = "Message file not found"; break;
        case ERROR_MR_UN_ACC_MSGF: text = "Message file not found for this error"; break;
        default: text = Format("Error %04u retrieving error message", unsigned(r)); break;
        }
    }
    // Still empty for rc 0, or for a message without text.
    return text.empty() ? "Unknown error retrieving error message" : text;
}

}  // namespace quillpad
