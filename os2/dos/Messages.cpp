// DosGetMessage and its helpers over our own message table.
#include "os2/dos/MessageTable.h"
#include "os2/doscalls.h"
#include "os2/dosfiles.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Message text comes from a built-in table, has its placeholders filled by Insert, and is copied
// out by Deliver, which cuts it to the buffer. DosGetMessage picks the system or help table by the
// base name of the file and adds the "SYSnnnn: " head and the line end where they apply. When the
// file or number is unknown, the buffer still receives a readable message while the return code
// reports the failure. DosPutMessage writes finished text to a handle.
constexpr ULONG kMaxInsertions = 9;

// Fills %1..%9; "%0" ends the text without its line end.
std::string Insert(PCHAR* table, ULONG count, const std::string& text, bool* noLineEnd) {
    std::string out;
    *noLineEnd = false;
    // Scans only the template, so a '%' inside an inserted string is copied as it is.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            int n = text[i + 1] - '0';
            if (n == 0) {
                *noLineEnd = true;
                ++i;
                continue;
            }
            // A placeholder without a string stays visible: with one insertion, "%1 %2" fills the
            // first and leaves "%2" in the text.
            if (ULONG(n) <= count && table && table[n - 1]) {
                out += table[n - 1];
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

APIRET Deliver(const std::string& text, PCHAR buf, ULONG cbBuf, PULONG pcbMsg) {
    ULONG n = ULONG(std::min<size_t>(text.size(), cbBuf));
    std::memcpy(buf, text.data(), n);
    // The terminator is written only if there is room, so callers must go by the reported length.
    // A 10-byte text in a 10-byte buffer succeeds without one; in an 8-byte buffer 8 bytes are
    // copied and ERROR_MR_MSG_TOO_LONG is returned.
    if (n < cbBuf) buf[n] = '\0';
    *pcbMsg = n;
    return n < text.size() ? ERROR_MR_MSG_TOO_LONG : NO_ERROR;
}

std::string BaseName(PCSZ file) {
    std::string name(file);
    // Drive and directory do not matter: "C:\OS2\oso001.msg" becomes "OSO001.MSG".
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string Head(ULONG number) {
    char head[16];
    // Pads to at least four digits, so 2 gives "SYS0002: ", while a longer number is written in
    // full.
    std::snprintf(head, sizeof head, "SYS%04u: ", unsigned(number));
    return head;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosInsertMessage(PCHAR* pTable, ULONG cTable, PCSZ pszMsg, ULONG cbMsg, PCHAR pBuf, ULONG cbBuf,
                                 PULONG pcbMsg) {
    if (!pszMsg || !pBuf || !pcbMsg || (cTable && !pTable)) return ERROR_INVALID_PARAMETER;
    // A placeholder has a single digit, so a tenth string could not be named.
    if (cTable > kMaxInsertions) return ERROR_MR_INV_IVCOUNT;
    bool noLineEnd;
    // The message is taken by length and needs no terminator. The line-end flag is dropped because
    // no line end is added here.
    return Deliver(Insert(pTable, cTable, std::string(pszMsg, cbMsg), &noLineEnd), pBuf, cbBuf, pcbMsg);
}

APIRET APIENTRY DosGetMessage(PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf, ULONG msgnumber, PCSZ pszFile,
                              PULONG pcbMsg) {
    if (!pBuf || !pcbMsg || !pszFile || (cTable && !pTable)) return ERROR_INVALID_PARAMETER;
    if (cTable > kMaxInsertions) return ERROR_MR_INV_IVCOUNT;
    std::string file = BaseName(pszFile);
    bool help = file == "OSO001H.MSG";
    if (file != "OSO001.MSG" && !help) {
        char number[16];
        std::snprintf(number, sizeof number, "%u", unsigned(msgnumber));
        PCHAR names[2] = {const_cast<PCHAR>(pszFile), number};
        bool noLineEnd;
        Deliver(Head(ERROR_MR_UN_ACC_MSGF) + Insert(names, 1, os2::SystemMessageText(ERROR_MR_UN_ACC_MSGF), &noLineEnd) +
                    "\r\n",
                pBuf, cbBuf, pcbMsg);
        // The missing file is reported even if the text above did not fit the buffer.
        return ERROR_FILE_NOT_FOUND;
    }
    const char* text = help ? os2::SystemHelpText(msgnumber) : os2::SystemMessageText(msgnumber);
    if (!text) {
        char number[16];
        std::snprintf(number, sizeof number, "%04u", unsigned(msgnumber));
        PCHAR names[2] = {number, const_cast<PCHAR>(file.c_str())};
        bool noLineEnd;
        Deliver(Head(ERROR_MR_MID_NOT_FOUND) +
                    Insert(names, 2, os2::SystemMessageText(ERROR_MR_MID_NOT_FOUND), &noLineEnd) + "\r\n",
                pBuf, cbBuf, pcbMsg);
        return ERROR_MR_MID_NOT_FOUND;
    }
    bool noLineEnd;
    std::string body = Insert(pTable, cTable, text, &noLineEnd);
    // Help text goes out without the number head; "%0" in either kind leaves off the line end, as
    // a prompt needs.
    std::string full = (help ? std::string() : Head(msgnumber)) + body + (noLineEnd ? "" : "\r\n");
    return Deliver(full, pBuf, cbBuf, pcbMsg);
}

APIRET APIENTRY DosTrueGetMessage(PVOID msgSeg, PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf,
                                  ULONG msgnumber, PCSZ pszFile, PULONG pcbMsg) {
    (void)msgSeg;
    return DosGetMessage(pTable, cTable, pBuf, cbBuf, msgnumber, pszFile, pcbMsg);
}

APIRET APIENTRY DosPutMessage(HFILE hfile, ULONG cbMsg, PCHAR pBuf) {
    if (!pBuf && cbMsg) return ERROR_INVALID_PARAMETER;
    ULONG written = 0;
    APIRET rc = DosWrite(hfile, pBuf, cbMsg, &written);
    // Only an unknown handle from 0 to 2 goes on to the direct write; other errors, and success,
    // are returned as they are.
    if (rc != ERROR_INVALID_HANDLE || hfile > 2) return rc;
    // Standard handles that no file object stands for yet.
    size_t done = 0;
    // A write may take only part of the data, as with a pipe, so the rest is sent from where it
    // stopped.
    while (done < cbMsg) {
        ssize_t n = write(int(hfile), pBuf + done, cbMsg - done);
        if (n < 0) return ERROR_WRITE_FAULT;
        done += size_t(n);
    }
    return NO_ERROR;
}

}
