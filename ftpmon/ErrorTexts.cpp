/*
 * Turns system error numbers into readable text. Each of the two functions fills a static buffer
 * of its own and returns it, holding the shared mutex while it does so.
 */
#include "ftpmon/ErrorTexts.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/pmwin.h"
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace connview {

namespace {
std::mutex textMutex;  // guards the two static texts
char os2Text[512];
char pmText[512];
}  // namespace

const char* GetOs2ErrorText(ULONG msgNumber) {
    std::lock_guard lock(textMutex);
    std::string text;
    // Zero-filled and passed one byte short, so the text is always ended and message[i + 1] below
    // stays inside the array.
    char message[512] = {};
    ULONG length = 0;
    // Number 0 skips the lookup, leaves the text empty and so ends in the "Unknown error" line
    // below.
    const APIRET rc =
        msgNumber ? DosGetMessage(nullptr, 0, message, sizeof message - 1, msgNumber, "OSO001.MSG", &length) : NO_ERROR;
    // A message that is too long still arrives cut to the buffer, so it is used.
    if (rc == NO_ERROR || rc == ERROR_MR_MSG_TOO_LONG) {
        for (ULONG i = 0; i < length && message[i]; ++i) {
            // "A\r\nB" becomes "A B"; a lone '\r' or '\n' is kept.
            const bool lineBreak = message[i] == '\r' && message[i + 1] == '\n';
            text += lineBreak ? ' ' : message[i];
            if (lineBreak) ++i;
        }
    } else {
        const unsigned long n = msgNumber;
        char line[96];
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)
            std::snprintf(line, sizeof line, "SYS%04lu error! (Message file not found)", n);
        else if (rc == ERROR_MR_MID_NOT_FOUND)
            std::snprintf(line, sizeof line, "SYS%04lu error! (Message file not found for this error)", n);
        else
            std::snprintf(line, sizeof line, "SYS%04lu error! (Error %lu retrieving error message)", n,
                          (unsigned long)rc);
        text = line;
    }
    if (text.empty()) text = "Unknown error retrieving error message";
    std::snprintf(os2Text, sizeof os2Text, "%s", text.c_str());
    return os2Text;
}

const char* GetPmErrorText(HAB hab) {
    std::lock_guard lock(textMutex);
    PERRINFO info = WinGetErrorInfo(hab);
    if (!info) {
        std::snprintf(pmText, sizeof pmText, "No error");
        return pmText;
    }
    // Offsets in the block count from its start: offaoffszMsg leads to an array of offsets, and
    // each of these to one string.
    const auto* base = reinterpret_cast<const char*>(info);
    std::string texts;
    if (info->offaoffszMsg) {
        const auto* offsets = reinterpret_cast<const USHORT*>(base + info->offaoffszMsg);
        for (ULONG i = 0; i < info->cDetailLevel && i < 2; ++i) texts += base + offsets[i];
    }
    // The low 16 bits are the error number and the high 16 the severity: 0x00081001 gives 4097
    // (0x1001) and "Error".
    const ULONG code = info->idError & 0xFFFF;
    const char* severity;
    switch (info->idError >> 16) {
    case 4: severity = "Warning"; break;
    case 8: severity = "Error"; break;
    case 12: severity = "Severe"; break;
    case 16: severity = "Unrecoverable"; break;
    default: severity = "None"; break;
    }
    std::snprintf(pmText, sizeof pmText, "%sError No = %lu  (0x%lX)\nSeverity = %s", texts.c_str(),
                  (unsigned long)code, (unsigned long)code, severity);
    // The strings were copied into texts, so the block can go now; WinGetErrorInfo leaves freeing
    // it to the caller.
    WinFreeErrorInfo(info);
    return pmText;
}

}  // namespace connview
