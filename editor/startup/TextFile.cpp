/*
 * Moves a whole file between disk and a string, with every failure reported only as a false
 * result.
 */
#include "editor/startup/TextFile.h"

#include <os2.h>

namespace quillpad {

bool ReadTextFile(const std::string& name, std::string* text) {
    HFILE file = 0;
    ULONG action = 0;
    if (DosOpen(name.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR)
        return false;
    // A failed open leaves the caller's text untouched; a later read error leaves the part read so
    // far.
    text->clear();
    char buffer[65536];
    ULONG got = 0;
    APIRET rc;
    while ((rc = DosRead(file, buffer, sizeof buffer, &got)) == NO_ERROR && got > 0) text->append(buffer, got);
    DosClose(file);
    return rc == NO_ERROR;
}

bool WriteTextFile(const std::string& name, const std::string& text) {
    HFILE file = 0;
    ULONG action = 0;
    if (DosOpen(name.c_str(), &file, &action, ULONG(text.size()), FILE_NORMAL,
                OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE, nullptr) != NO_ERROR)
        return false;
    ULONG written = 0;
    APIRET rc = DosWrite(file, text.data(), ULONG(text.size()), &written);
    APIRET closed = DosClose(file);
    // A full disk can give NO_ERROR with a short count, so the count is compared too, and a failed
    // close also fails the write.
    return rc == NO_ERROR && written == text.size() && closed == NO_ERROR;
}

}  // namespace quillpad
